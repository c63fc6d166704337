#pragma once

#include "standalone/standalone_transport.h"

#include <juce_core/juce_core.h>

#include <atomic>

struct _jack_client;

namespace morlane
{
// A JACK client of our own, without ports, for what the framework's JACK
// device does not offer: the server's transport (read in the audio callback,
// started, stopped and moved from the window) and which client owns the
// physical playback and capture ports (the system's). It talks to the server
// the framework's device uses (the default one, or JACK_DEFAULT_SERVER's).
class JackTransportClient
{
public:
    JackTransportClient();
    ~JackTransportClient();

    JackTransportClient(const JackTransportClient&) = delete;
    JackTransportClient& operator=(const JackTransportClient&) = delete;

    // Keeps the JACK library from printing on the console when no server runs
    // (every scan for devices tries one). Once, at start.
    static void silenceLibraryMessages();

    // Message thread. False when no server runs, or when the server of the
    // client still open went away (close() it first, after the device on it).
    bool open();
    void close();
    bool isOpen() const noexcept { return client != nullptr; }
    // The server shut down since the client opened.
    bool serverWentAway() const noexcept { return shutDown.load(); }

    // Any thread, the audio callback included (it neither locks nor waits).
    StandaloneTransport::Followed query() const noexcept;
    // Message thread.
    void start();
    void stop();
    void locate(std::int64_t frame);

    // The name of the client that owns the server's physical playback (or
    // capture) ports, "system" on a JACK server; empty without a server.
    static juce::String physicalPortsOwner(bool playback);

private:
    static void onShutdown(void* self);

    _jack_client* client = nullptr;
    std::atomic<bool> shutDown{false};
};
} // namespace morlane
