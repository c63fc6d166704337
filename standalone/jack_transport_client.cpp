/*
 * Wraps a JACK client that registers no ports and serves to read and control the server's
 * transport. Open and close own the client handle, and the shutdown callback sets an atomic flag
 * that the other calls check before they use the handle. Finding the owner of the physical ports
 * uses a short-lived client of its own, so it works whether or not this one is open.
 */
#include "standalone/jack_transport_client.h"

#include "engine/identity.h"

#include <jack/jack.h>
#include <jack/transport.h>

#include <cmath>

namespace morlane
{
namespace
{
// The name of the first port's client ("system:playback_1" gives "system").
juce::String ownerOfFirstPort(jack_client_t* client, unsigned long flags)
{
    // The result is an array ended by a null pointer, or null when no port matches, so a non-null
    // result has a first name to read.
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
    if (ports == nullptr)
        return {};
    const auto name = juce::String::fromUTF8(ports[0]).upToFirstOccurrenceOf(":", false, false);
    // The array belongs to the caller. The name has been copied into a String by now, so freeing
    // it is fine.
    jack_free(ports);
    return name;
}
} // namespace

JackTransportClient::JackTransportClient() = default;

JackTransportClient::~JackTransportClient()
{
    close();
}

void JackTransportClient::silenceLibraryMessages()
{
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
}

bool JackTransportClient::open()
{
    // A client whose server went away is closed by its owner once the framework's
    // device on that server is gone too: closing this process's last JACK client
    // releases the library's shared state, which that device may still reach.
    if (client != nullptr)
        return !shutDown.load();
    jack_status_t status{};
    const auto name = kProductName + " transport";
    // JackNoStartServer makes this fail when no server runs, where the library might otherwise
    // launch one.
    client = jack_client_open(name.toRawUTF8(), JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    // Cleared before the callback is registered. Clearing it afterwards could wipe out a shutdown
    // reported in between.
    shutDown.store(false);
    jack_on_shutdown(client, &JackTransportClient::onShutdown, this);
    return true;
}

void JackTransportClient::close()
{
    if (client == nullptr)
        return;
    // A client whose server has gone must still be closed to free it. The flag stays set until the
    // next successful open.
    jack_client_close(client);
    client = nullptr;
}

void JackTransportClient::onShutdown(void* self)
{
    // Called by the JACK library on a thread of its own, so it only sets the flag and leaves the
    // handle to close().
    static_cast<JackTransportClient*>(self)->shutDown.store(true);
}

StandaloneTransport::Followed JackTransportClient::query() const noexcept
{
    StandaloneTransport::Followed followed;
    if (client == nullptr || shutDown.load())
        return followed;
    jack_position_t position{};
    const auto state = jack_transport_query(client, &position);
    followed.rolling = state == JackTransportRolling;
    followed.frame = static_cast<std::int64_t>(position.frame);
    // Bar and beat count only when the server marks them valid and each value is usable, which
    // also keeps the division below away from zero. Otherwise only the rolling state and the frame
    // are passed on.
    if ((position.valid & JackPositionBBT) != 0 && position.beats_per_minute > 0.0 && position.beats_per_bar > 0.0f &&
        position.beat_type > 0.0f && position.ticks_per_beat > 0.0 && position.bar >= 1 && position.beat >= 1)
    {
        followed.hasBarAndBeat = true;
        followed.beatsPerMinute = position.beats_per_minute;
        followed.beatsPerBar = static_cast<double>(position.beats_per_bar);
        followed.beatType = static_cast<double>(position.beat_type);
        followed.bar = position.bar;
        followed.beat = position.beat;
        // Tick 480 of 1920 to the beat gives 0.25.
        followed.beatFraction = juce::jlimit(0.0, 1.0, position.tick / position.ticks_per_beat);
    }
    return followed;
}

void JackTransportClient::start()
{
    if (client != nullptr && !shutDown.load())
        jack_transport_start(client);
}

void JackTransportClient::stop()
{
    if (client != nullptr && !shutDown.load())
        jack_transport_stop(client);
}

void JackTransportClient::locate(std::int64_t frame)
{
    // JACK's frame type is unsigned, so a negative frame would wrap round to a huge position.
    if (client != nullptr && !shutDown.load() && frame >= 0)
        jack_transport_locate(client, static_cast<jack_nframes_t>(frame));
}

juce::String JackTransportClient::physicalPortsOwner(bool playback)
{
    jack_status_t status{};
    const auto name = kProductName + " probe";
    auto* probe = jack_client_open(name.toRawUTF8(), JackNoStartServer, &status);
    if (probe == nullptr)
        return {};
    // Playback ports take audio in; capture ports give it out.
    const auto owner = ownerOfFirstPort(probe, JackPortIsPhysical | (playback ? JackPortIsInput : JackPortIsOutput));
    jack_client_close(probe);
    return owner;
}
} // namespace morlane
