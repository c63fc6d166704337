#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

struct _jack_client;
struct _jack_port;

// A JACK server of a test's own: jackd with its dummy driver (no sound card,
// two capture and two playback ports named "system"), started by the test and
// stopped when it ends, under a name no other test uses, so that tests run in
// parallel never meet. The test's own client listens to ports and plays audio
// and notes into them. The JACK clients this process opens from then on (the
// framework's device, the Standalone's transport client) find it through
// JACK_DEFAULT_SERVER. A machine where jackd cannot start makes isRunning()
// false and whyNot() says why, for the test to skip.
namespace testing_support
{
class JackServer
{
public:
    explicit JackServer(int sampleRate = 48000, int period = 256);
    ~JackServer();

    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool isRunning() const noexcept { return pid > 0; }
    const juce::String& whyNot() const noexcept { return problem; }
    const juce::String& name() const noexcept { return serverName; }

    // Ends the server as a session ends it (SIGTERM): its clients are told.
    void stop();
    // The same server again, under the same name.
    bool start();

    // The ports whose names match the pattern (a regular expression), and the
    // ports one port is connected to.
    std::vector<std::string> ports(const char* pattern) const;
    std::vector<std::string> connections(const std::string& port) const;

    // The server's transport as any client reads it.
    bool transportRolling() const;

    // jack_transport (the JACK tool) running with the given commands on its
    // standard input, such as "tempo 90\nmaster\nplay\n"; it stays (a timebase
    // master keeps the tempo) until the server stops or the test ends.
    bool runTransportTool(const std::string& commands);
    void sendToTransportTool(const std::string& commands);

    // The peak heard at another client's output port since the last call, by
    // a client of the test's with an input port connected to it.
    bool listenTo(const std::string& port);
    float takeHeardPeak();

    // The test's client plays into other clients' inputs: a constant level from an audio
    // output connected to each of the ports, and from a MIDI output connected to a MIDI
    // port the note-ons sendNoteOn asks for, at the start of its next period.
    bool feed(const std::vector<std::string>& audioPorts, float level);
    bool feedMidi(const std::string& port);
    void sendNoteOn(int note, int velocity);

private:
    bool startOnce();
    // Ends the server and waits for it.
    void terminate();
    static int process(unsigned frames, void* self);
    void closeTestClient();

    juce::String serverName;
    int rate, frames;
    int pid = -1;
    juce::String problem;
    juce::File log;
    _jack_client* testClient = nullptr;
    // Read by the test client's process callback on the server's thread.
    std::atomic<_jack_port*> listeningPort{nullptr}, feedingPort{nullptr}, midiPort{nullptr};
    std::atomic<float> peak{0.0f}, feedLevel{0.0f};
    std::atomic<int> pendingNote{-1}; // note << 8 | velocity
    FILE* transportTool = nullptr;
};
} // namespace testing_support
