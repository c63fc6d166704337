// The Standalone on a real JACK server (jackd with its dummy driver, started
// and stopped by each test): its ports and where they go, the audio through
// them, JACK's transport followed, the server going away while playing, and
// device lists read again.

#include "standalone_test_rig.h"

#include "standalone/transport_strip.h"
#include "support/plugin/jack_server.h"
#include "support/ui/ui_events.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using standalone_test::PlayerRig;
using testing_support::JackServer;

// Runs the message loop (the player's device watch runs on it) until the condition holds.
template <typename Condition> bool eventually(Condition condition, int milliseconds = 8000)
{
    for (int waited = 0; waited < milliseconds; waited += 20)
    {
        if (condition())
            return true;
        testing_support::runDispatchLoopUntil(20);
    }
    return condition();
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A player offered the Standalone's JACK device type alone (ALSA's is left out:
// listing it probes whatever the machine's audio stack brings).
struct JackRig
{
    JackRig() : rig(std::make_unique<standalone_test::RecordingProcessor>(), {}, false) {}
    void open()
    {
        std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
        types.push_back(morlane::StandaloneDeviceManager::createJackType());
        rig.player->openAudioDevice(std::move(types));
    }
    morlane::StandalonePlayer& player() { return *rig.player; }

    PlayerRig rig;
};

juce::File loopFile(const juce::File& folder)
{
    juce::AudioBuffer<float> buffer(1, 48000);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample(0, i, 0.5f * static_cast<float>(std::sin(0.05 * i)));
    const auto file = folder.getChildFile("loop.wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), 48000.0, 1, 32, {}, 0));
    writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
    return file;
}

// With a server running, a first start plays through JACK: two ports each way
// named after the product, the outputs connected to the system's playback
// ports, and the looped file heard there while the transport plays.
TEST(StandaloneJack, PortsNamedAfterTheProductGoToTheSystemAndAudioFlows)
{
    JackServer server;
    if (!server.isRunning())
        GTEST_SKIP() << server.whyNot();
    JackRig jack;
    jack.open();
    ASSERT_TRUE(jack.player().isJackDevice()) << jack.player().describeDevice();
    EXPECT_EQ(jack.player().describeDevice(), "JACK: system, 48 kHz");

    const auto ports = server.ports("^Pulsane v3:");
    for (const auto* port : {"Pulsane v3:out_1", "Pulsane v3:out_2", "Pulsane v3:in_1", "Pulsane v3:in_2"})
        EXPECT_TRUE(contains(ports, port)) << port;
    EXPECT_TRUE(contains(server.connections("Pulsane v3:out_1"), "system:playback_1"));
    EXPECT_TRUE(contains(server.connections("Pulsane v3:out_2"), "system:playback_2"));

    ASSERT_TRUE(server.listenTo("Pulsane v3:out_1"));
    ASSERT_TRUE(jack.player().loadAudioFile(loopFile(jack.rig.folder)).wasOk());
    EXPECT_TRUE(eventually([&] { return jack.player().getLoopAudio() != nullptr; }));
    server.takeHeardPeak();
    testing_support::runDispatchLoopUntil(200);
    EXPECT_EQ(server.takeHeardPeak(), 0.0f) << "stopped: silence";

    jack.player().setPlaying(true);
    EXPECT_TRUE(eventually([&] { return server.takeHeardPeak() > 0.4f; })) << "the loop at the system's ports";
    EXPECT_TRUE(eventually([&] { return jack.player().getTransport().getBarAndBeat().beat >= 2; }));
}

// Following JACK's transport: jack_transport (as a timebase master) sets the
// tempo to 90 and starts and stops it; the transport the plug-in reads goes
// with it (what a followed block gives the plug-in is the play head tests'),
// and play in the window starts and stops JACK's transport.
TEST(StandaloneJack, FollowsTempoAndPlayStopOfJacksTransport)
{
    JackServer server;
    if (!server.isRunning())
        GTEST_SKIP() << server.whyNot();
    JackRig jack;
    jack.player().setFollowJackTransport(true);
    jack.open();
    ASSERT_TRUE(jack.player().isFollowingJack()) << jack.player().describeDevice();
    auto& transport = jack.player().getTransport();
    morlane::Morlane_TransportStrip strip(jack.player());

    ASSERT_TRUE(server.runTransportTool("tempo 90\nmaster\nplay\n"));
    EXPECT_TRUE(eventually([&] { return transport.getHeardTempo() == 90.0 && transport.wasHeardPlaying(); }))
        << transport.getHeardTempo();
    EXPECT_TRUE(jack.player().isPlaying());
    EXPECT_TRUE(eventually([&] { return transport.getBarAndBeat().beat >= 2; })) << "the position moves";
    EXPECT_TRUE(eventually([&] { return strip.tempoField.getValue() == 90.0; })) << "the strip shows JACK's tempo";

    server.sendToTransportTool("stop\n");
    EXPECT_TRUE(eventually([&] { return !transport.wasHeardPlaying(); }));
    EXPECT_FALSE(jack.player().isPlaying());

    // Play in the window drives JACK's transport.
    strip.togglePlaying();
    EXPECT_TRUE(eventually([&] { return server.transportRolling(); }));
    strip.togglePlaying();
    EXPECT_TRUE(eventually([&] { return !server.transportRolling(); }));

    // Without following, the own transport plays at its own tempo.
    jack.player().setFollowJackTransport(false);
    EXPECT_FALSE(jack.player().isFollowingJack());
    jack.player().setPlaying(true);
    EXPECT_TRUE(eventually([&] { return transport.wasHeardPlaying() && transport.getHeardTempo() == 120.0; }));
    EXPECT_FALSE(server.transportRolling());
}

// The server stops while the transport plays: the window shows no device and
// play is disabled, instead of a transport that seems to run; once the server
// is back, the device is taken again.
TEST(StandaloneJack, TheServerGoingAwayWhilePlayingLeavesNoDeviceUntilItComesBack)
{
    JackServer server;
    if (!server.isRunning())
        GTEST_SKIP() << server.whyNot();
    JackRig jack;
    jack.player().setFollowJackTransport(true);
    jack.open();
    ASSERT_TRUE(jack.player().isJackDevice());
    morlane::Morlane_TransportStrip strip(jack.player());
    jack.player().setFollowJackTransport(false);
    jack.player().setPlaying(true);
    ASSERT_TRUE(eventually([&] { return jack.player().getTransport().getBarAndBeat().beat >= 2; }));

    server.stop();
    EXPECT_TRUE(eventually([&] { return !jack.player().hasDevice(); }));
    EXPECT_EQ(strip.deviceButton.getText(), "no audio device");
    EXPECT_FALSE(strip.playButton.isEnabled());
    EXPECT_FALSE(jack.player().isPlaying());

    ASSERT_TRUE(server.start());
    EXPECT_TRUE(eventually([&] { return jack.player().isJackDevice(); }, 15000)) << "taken again";
    EXPECT_TRUE(strip.playButton.isEnabled());
    EXPECT_TRUE(contains(server.connections("Pulsane v3:out_1"), "system:playback_1"));
}

// A server that starts after the application is found when the device lists
// are read again (as the settings do when they open).
TEST(StandaloneJack, TheDeviceListIsReadAgain)
{
    JackServer server;
    if (!server.isRunning())
        GTEST_SKIP() << server.whyNot();
    server.stop();
    JackRig jack;
    jack.open();
    auto* jackType = [&]() -> juce::AudioIODeviceType*
    {
        for (auto* type : jack.player().getDeviceManager().getAvailableDeviceTypes())
            if (type->getTypeName() == "JACK")
                return type;
        return nullptr;
    }();
    ASSERT_NE(jackType, nullptr);
    EXPECT_FALSE(jackType->getDeviceNames(false).contains("system"));

    ASSERT_TRUE(server.start());
    jack.player().rescanDevices();
    EXPECT_TRUE(jackType->getDeviceNames(false).contains("system"));
    EXPECT_TRUE(jackType->getDeviceNames(true).contains("system"));
}
} // namespace
