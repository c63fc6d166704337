#include "support/plugin/jack_server.h"

#include <jack/jack.h>
#include <jack/transport.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support
{
namespace
{
std::atomic<int> serversStarted{0};

extern "C" void quiet(const char*) {}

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
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    setenv("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    start();
}

JackServer::~JackServer()
{
    stop();
    unsetenv("JACK_DEFAULT_SERVER");
}

bool JackServer::start()
{
    if (isRunning())
        return true;
    const std::string name = serverName.toStdString(), rateText = std::to_string(rate),
                      periodText = std::to_string(frames);
    std::vector<const char*> arguments{"jackd", "--no-realtime",  "--name", name.c_str(),       "-d",   "dummy",
                                       "-r",    rateText.c_str(), "-p",     periodText.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int failed =
        posix_spawnp(&child, "jackd", &actions, nullptr, const_cast<char* const*>(arguments.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
    {
        problem = "jackd cannot be started (is the jackd2 package installed? scripts/setup.sh installs it)";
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
            problem = "jackd ended at once (no shared memory or no permission to run a server here?)";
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
    stop();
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
    listeningPort = nullptr;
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
    if (listeningPort == nullptr)
        listeningPort = jack_port_register(testClient, "listen", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    return listeningPort != nullptr && jack_connect(testClient, port.c_str(), jack_port_name(listeningPort)) == 0;
}

float JackServer::takeHeardPeak()
{
    return peak.exchange(0.0f);
}

int JackServer::process(unsigned count, void* self)
{
    auto& server = *static_cast<JackServer*>(self);
    if (auto* port = server.listeningPort)
    {
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(port, count));
        float loudest = server.peak.load();
        for (unsigned i = 0; i < count; ++i)
            loudest = std::max(loudest, std::abs(samples[i]));
        server.peak.store(loudest);
    }
    return 0;
}
} // namespace testing_support
