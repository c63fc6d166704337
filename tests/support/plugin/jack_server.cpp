#include "support/plugin/jack_server.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/transport.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support
{
namespace
{
std::atomic<int> serversStarted{0};

jack_client_t* openClient(const juce::String& name)
{
    jack_status_t status{};
    return jack_client_open(name.toRawUTF8(), JackNoStartServer, &status);
}
} // namespace

JackServer::JackServer(int sampleRate, int period)
    : serverName("pulsane-test-" + juce::String(getpid()) + "-" + juce::String(serversStarted.fetch_add(1))),
      rate(sampleRate), frames(period)
{
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    setenv("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    start();
}

JackServer::~JackServer()
{
    stop();
    log.deleteFile();
    unsetenv("JACK_DEFAULT_SERVER");
}

namespace
{
// Servers that start or stop at the same moment (tests run in parallel) can trip over
// each other on the shared memory all JACK servers of a machine share, and end at once:
// they start and stop one at a time, across processes.
class ServerLock
{
public:
    ServerLock()
        : fd(::open(juce::File::getSpecialLocation(juce::File::tempDirectory)
                        .getChildFile("pulsane-jackd.lock")
                        .getFullPathName()
                        .toRawUTF8(),
                    O_RDWR | O_CREAT, 0666))
    {
        if (fd >= 0)
            flock(fd, LOCK_EX);
    }
    ~ServerLock()
    {
        if (fd < 0)
            return;
        flock(fd, LOCK_UN);
        ::close(fd);
    }
    ServerLock(const ServerLock&) = delete;
    ServerLock& operator=(const ServerLock&) = delete;

private:
    int fd;
};
} // namespace

bool JackServer::start()
{
    if (isRunning())
        return true;
    const ServerLock lock;
    // A start that fails so anyway is tried again.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (startOnce())
            return true;
        juce::Thread::sleep(200);
    }
    return false;
}

bool JackServer::startOnce()
{
    const std::string name = serverName.toStdString(), rateText = std::to_string(rate),
                      periodText = std::to_string(frames);
    std::vector<const char*> arguments{"jackd", "--no-realtime",  "--name", name.c_str(),       "-d",   "dummy",
                                       "-r",    rateText.c_str(), "-p",     periodText.c_str(), nullptr};
    // What the server says goes to a log of its own, quoted when it does not start.
    log = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(serverName + ".log");
    const auto logPath = log.getFullPathName().toStdString();
    // Found before the fork: between it and exec only async-signal-safe calls may run.
    juce::String program;
    for (const auto& folder :
         juce::StringArray::fromTokens(juce::SystemStats::getEnvironmentVariable("PATH", ""), ":", ""))
        if (const auto candidate = juce::File::createFileWithoutCheckingPath(folder).getChildFile("jackd");
            program.isEmpty() && candidate.existsAsFile())
            program = candidate.getFullPathName();
    if (program.isEmpty())
    {
        problem = "jackd is not installed (scripts/setup.sh installs jackd2)";
        return false;
    }
    const std::string programPath = program.toStdString();
    const pid_t child = fork();
    if (child == 0)
    {
        // The server ends with this process, even one that dies before its tests end.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0)
        {
            dup2(out, 1);
            dup2(out, 2);
        }
        execv(programPath.c_str(), const_cast<char* const*>(arguments.data()));
        _exit(127);
    }
    if (child < 0)
    {
        problem = "jackd cannot be started (no process could be made)";
        return false;
    }
    pid = child;

    // Ready once a client can join it and its system ports are there.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            problem = "jackd ended at once (a machine runs at most 8 JACK servers at a time): " +
                      log.loadFileAsString().trim().fromLastOccurrenceOf("\n", false, false);
            return false;
        }
        if (auto* client = openClient("pulsane test"))
        {
            testClient = client;
            jack_set_process_callback(testClient, &JackServer::process, this);
            jack_activate(testClient);
            if (!ports("^system:playback_").empty())
                return true;
        }
        closeTestClient();
        juce::Thread::sleep(100);
    }
    terminate();
    problem = "jackd did not answer within 10 s";
    return false;
}

void JackServer::stop()
{
    if (transportTool != nullptr)
    {
        pclose(transportTool);
        transportTool = nullptr;
    }
    closeTestClient();
    if (pid <= 0)
        return;
    const ServerLock lock;
    terminate();
}

void JackServer::terminate()
{
    kill(pid, SIGTERM);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            return;
        }
        juce::Thread::sleep(50);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

void JackServer::closeTestClient()
{
    if (testClient == nullptr)
        return;
    jack_deactivate(testClient);
    jack_client_close(testClient);
    testClient = nullptr;
    listeningPort.store(nullptr);
    feedingPort.store(nullptr);
    midiPort.store(nullptr);
}

std::vector<std::string> JackServer::ports(const char* pattern) const
{
    std::vector<std::string> names;
    if (testClient == nullptr)
        return names;
    if (const char** found = jack_get_ports(testClient, pattern, nullptr, 0))
    {
        for (int i = 0; found[i] != nullptr; ++i)
            names.emplace_back(found[i]);
        jack_free(found);
    }
    return names;
}

std::vector<std::string> JackServer::connections(const std::string& port) const
{
    std::vector<std::string> names;
    if (testClient == nullptr)
        return names;
    if (auto* handle = jack_port_by_name(testClient, port.c_str()))
        if (const char** connected = jack_port_get_all_connections(testClient, handle))
        {
            for (int i = 0; connected[i] != nullptr; ++i)
                names.emplace_back(connected[i]);
            jack_free(connected);
        }
    return names;
}

bool JackServer::transportRolling() const
{
    return testClient != nullptr && jack_transport_query(testClient, nullptr) == JackTransportRolling;
}

bool JackServer::runTransportTool(const std::string& commands)
{
    if (!isRunning())
        return false;
    transportTool = popen("jack_transport >/dev/null 2>&1", "w");
    if (transportTool == nullptr)
        return false;
    sendToTransportTool(commands);
    return true;
}

void JackServer::sendToTransportTool(const std::string& commands)
{
    if (transportTool == nullptr)
        return;
    std::fputs(commands.c_str(), transportTool);
    std::fflush(transportTool);
}

bool JackServer::listenTo(const std::string& port)
{
    if (testClient == nullptr)
        return false;
    auto* listening = listeningPort.load();
    if (listening == nullptr)
    {
        listening = jack_port_register(testClient, "listen", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        listeningPort.store(listening);
    }
    return listening != nullptr && jack_connect(testClient, port.c_str(), jack_port_name(listening)) == 0;
}

float JackServer::takeHeardPeak()
{
    return peak.exchange(0.0f);
}

bool JackServer::feed(const std::vector<std::string>& audioPorts, float level)
{
    if (testClient == nullptr)
        return false;
    feedLevel.store(level);
    auto* feeding = feedingPort.load();
    if (feeding == nullptr)
    {
        feeding = jack_port_register(testClient, "feed", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        feedingPort.store(feeding);
    }
    return feeding != nullptr &&
           std::all_of(audioPorts.begin(), audioPorts.end(),
                       [&](const std::string& port)
                       { return jack_connect(testClient, jack_port_name(feeding), port.c_str()) == 0; });
}

bool JackServer::feedMidi(const std::string& port)
{
    if (testClient == nullptr)
        return false;
    auto* midi = midiPort.load();
    if (midi == nullptr)
    {
        midi = jack_port_register(testClient, "notes", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        midiPort.store(midi);
    }
    return midi != nullptr && jack_connect(testClient, jack_port_name(midi), port.c_str()) == 0;
}

void JackServer::sendNoteOn(int note, int velocity)
{
    pendingNote.store((note & 0x7f) << 8 | (velocity & 0x7f));
}

int JackServer::process(unsigned count, void* self)
{
    auto& server = *static_cast<JackServer*>(self);
    if (auto* port = server.listeningPort.load())
    {
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(port, count));
        float loudest = server.peak.load();
        for (unsigned i = 0; i < count; ++i)
            loudest = std::max(loudest, std::abs(samples[i]));
        server.peak.store(loudest);
    }
    if (auto* port = server.feedingPort.load())
        std::fill_n(static_cast<float*>(jack_port_get_buffer(port, count)), count, server.feedLevel.load());
    if (auto* port = server.midiPort.load())
    {
        void* buffer = jack_port_get_buffer(port, count);
        jack_midi_clear_buffer(buffer);
        if (const int note = server.pendingNote.exchange(-1); note >= 0)
        {
            const jack_midi_data_t message[3] = {0x90, static_cast<jack_midi_data_t>(note >> 8),
                                                 static_cast<jack_midi_data_t>(note & 0x7f)};
            jack_midi_event_write(buffer, 0, message, 3);
        }
    }
    return 0;
}
} // namespace testing_support

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Races ThreadSanitizer cannot judge, left out, each by the one function
// on one side of it:
// - The framework's JACK device (7.0.5) copies its masks of active channels on
//   the message thread (when it opens, and whenever a connection changes)
//   while the server's thread reads them in its process callback; and when its
//   server goes away, its shutdown callback (on the JACK library's thread)
//   closes it behind the message thread's back, which later deletes it. Races
//   in its code, not ours to change.
// - The test client here reads the port buffer another client of this process
//   wrote; the JACK server orders the two clients' cycles through its own
//   shared memory, which ThreadSanitizer does not see.
// The Standalone's own callback is still watched.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions()
{
    return "race:juce::JackAudioIODevice::updateActivePorts\n"
           "race:juce::JackAudioIODevice::shutdownCallback\n"
           "race:testing_support::JackServer::process\n";
}
#endif
#endif
