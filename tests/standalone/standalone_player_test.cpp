/*
 * Drives a StandalonePlayer through a test device and looks at three things: what reaches the
 * processor, what the player reports, and what is still there after a restart. Most tests set the
 * player up, render blocks on their own thread and read the recorder's last block. restart()
 * destroys the player and builds a new one on the same settings, without opening a device, so a
 * test that renders afterwards must call openDevice() first. The last test instead calls the
 * device callback from a second thread while the main thread keeps changing the player.
 */
#include "standalone_test_rig.h"

#include "plugin/shell/processor.h"
#include "support/engine/realtime_detector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using morlane::StandalonePlayer;
using standalone_test::PlayerRig;
namespace keys = morlane::StandaloneSettings;

// The old file is deleted first because a JUCE file output stream appends to an existing one. The
// writer takes over the released stream, and its destruction on return finishes the file before
// the caller uses it.
juce::File writeWav(const juce::File& file, double rate, int length, float level)
{
    juce::AudioBuffer<float> buffer(1, length);
    // The sine starts at zero and repeats about every 126 samples, so a later 480-sample block
    // holds several full swings and its peak is close to level.
    for (int i = 0; i < length; ++i)
        buffer.setSample(0, i, level * static_cast<float>(std::sin(0.05 * i)));
    juce::WavAudioFormat wav;
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), rate, 1, 32, {}, 0));
    writer->writeFromAudioSampleBuffer(buffer, 0, length);
    return file;
}

TEST(StandalonePlayer, LiveInputIsMutedUntilEnabledAndTheChoiceIsRemembered)
{
    PlayerRig rig;
    auto& blocks = rig.recorder().blocks;
    EXPECT_TRUE(rig.player->isInputMuted());
    rig.device().renderBlocks(4);
    EXPECT_EQ(blocks.back().inputPeak, 0.0f);

    rig.player->setInputMuted(false);
    blocks.clear();
    rig.device().renderBlocks(4);
    EXPECT_NEAR(blocks.back().inputPeak, 0.5f, 0.01f);

    // No device is opened after this, so the choice must already be in place once the player is
    // constructed from the settings.
    rig.restart();
    EXPECT_FALSE(rig.player->isInputMuted());
    rig.player->setInputMuted(true);
    rig.restart();
    EXPECT_TRUE(rig.player->isInputMuted());
}

TEST(StandalonePlayer, LoopsAFileAtTheDevicesRateWhileTheTransportPlays)
{
    PlayerRig rig;
    const auto file = writeWav(rig.folder.getChildFile("loop.wav"), 44100.0, 44100, 0.25f);
    const auto result = rig.player->loadAudioFile(file);
    ASSERT_TRUE(result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ(rig.player->getSource(), StandalonePlayer::Source::file);
    ASSERT_NE(rig.player->getLoopAudio(), nullptr);
    // The loop is held at the device's rate, not the file's: one second, 44100 samples in the
    // file, becomes 48000.
    EXPECT_EQ(rig.player->getLoopAudio()->sampleRate, 48000.0);
    EXPECT_EQ(rig.player->getLoopAudio()->samples.getNumSamples(), 48000);

    auto& blocks = rig.recorder().blocks;
    rig.device().renderBlocks(3);
    EXPECT_EQ(blocks.back().inputPeak, 0.0f) << "stopped: the file is silent";
    rig.player->getTransport().setPlaying(true);
    // Clearing drops the silent blocks recorded while stopped, so front() is the first block after
    // the start and shows that the file begins at its first sample.
    blocks.clear();
    rig.device().renderBlocks(3);
    EXPECT_NEAR(blocks.front().firstInput, 0.0f, 0.001f); // the file's first sample, sin(0)
    EXPECT_NEAR(blocks.back().inputPeak, 0.25f, 0.01f);

    // Live input again, muted: silence.
    rig.player->setSource(StandalonePlayer::Source::input);
    blocks.clear();
    rig.device().renderBlocks(2);
    EXPECT_EQ(blocks.back().inputPeak, 0.0f);
}

TEST(StandalonePlayer, RemembersTempoMetreSourceFileAndThePatterns)
{
    auto processor = std::make_unique<MorlaneTemplateAudioProcessor>();
    processor->sequencerData.patternLength[0].store(5.0f);
    PlayerRig rig(std::move(processor));
    const auto file = writeWav(rig.folder.getChildFile("drums.wav"), 48000.0, 9600, 0.5f);
    ASSERT_TRUE(rig.player->loadAudioFile(file).wasOk());
    rig.player->setTempo(93.5);
    rig.player->setTimeSignature({7, 8});
    // The user picks the device's channels: one input.
    auto& devices = rig.player->getDeviceManager();
    auto setup = devices.getAudioDeviceSetup();
    // With the default flag left on, JUCE would replace the channel mask below with its own.
    // Passing true marks the setup as the user's choice, which makes the device manager include it
    // in the state it saves.
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setBit(0);
    ASSERT_TRUE(devices.setAudioDeviceSetup(setup, true).isEmpty());

    rig.restart(std::make_unique<MorlaneTemplateAudioProcessor>());
    auto& restored = dynamic_cast<MorlaneTemplateAudioProcessor&>(rig.player->getProcessor());
    EXPECT_EQ(restored.sequencerData.patternLength[0].load(), 5.0f);
    EXPECT_EQ(rig.player->getTransport().getTempo(), 93.5);
    EXPECT_EQ(rig.player->getTransport().getTimeSignature().toString(), "7/8");
    EXPECT_EQ(rig.player->getSource(), StandalonePlayer::Source::file);
    EXPECT_EQ(rig.player->getAudioFile(), file);
    EXPECT_TRUE(rig.player->getAudioFileProblem().isEmpty());
    const auto device = rig.settings.getXmlValue(keys::audioSetupKey);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getStringAttribute("audioOutputDeviceName"), "Test device");
    // The channel mask is stored as binary digits: "1" is the first input alone, where two inputs
    // would read "11".
    EXPECT_EQ(device->getStringAttribute("audioDeviceInChans"), "1");

    // A remembered file that has gone is kept with its problem, and plays nothing.
    file.deleteFile();
    // The default argument puts a RecordingProcessor back in the player; recorder() below casts to
    // it and would throw with the plug-in's processor.
    rig.restart();
    EXPECT_EQ(rig.player->getAudioFile(), file);
    EXPECT_TRUE(rig.player->getAudioFileProblem().contains("not found"));
    rig.openDevice();
    rig.player->getTransport().setPlaying(true);
    rig.device().renderBlocks(2);
    EXPECT_EQ(rig.recorder().blocks.back().inputPeak, 0.0f);
}

TEST(StandalonePlayer, AFileThatCannotBeUsedChangesNothing)
{
    PlayerRig rig;
    const auto good = writeWav(rig.folder.getChildFile("good.wav"), 48000.0, 4800, 0.5f);
    ASSERT_TRUE(rig.player->loadAudioFile(good).wasOk());
    // Kept to compare identity: the same pointer after the failed load shows that the loop was
    // neither replaced nor dropped.
    const auto* loop = rig.player->getLoopAudio();
    rig.folder.getChildFile("bad.wav").replaceWithText("RIFF....");
    const auto result = rig.player->loadAudioFile(rig.folder.getChildFile("bad.wav"));
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(rig.player->getAudioFile(), good);
    EXPECT_EQ(rig.player->getLoopAudio(), loop);
    EXPECT_EQ(rig.settings.getValue(keys::audioFileKey), good.getFullPathName());
}

// A machine without any sound card: the device type lists nothing. (The system's own
// device types are never listed here: probing them loads whatever the machine's audio
// stack brings, such as ALSA's JACK plug-in, which says nothing about the player.)
TEST(StandalonePlayer, WithoutAnyDeviceNothingPlaysAndNothingFails)
{
    testing_support::FakeDeviceSettings noCard;
    noCard.present = false;
    // The rig still tries to open a device here, and finds none. device() must not be called in
    // this test, as there is no current device to refer to.
    PlayerRig rig(std::make_unique<standalone_test::RecordingProcessor>(), noCard);
    EXPECT_EQ(rig.player->getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ(rig.player->describeDevice(), "no audio device");
    rig.player->getTransport().setPlaying(true);
    rig.player->setTempo(140.0);
    EXPECT_TRUE(rig.recorder().blocks.empty());
}

// The whole callback on an audio thread of its own (transport, source and the
// plug-in), while the window's thread changes tempo, metre, play state and
// source and loads files.
TEST(StandalonePlayer, TheAudioCallbackNeverAllocatesLocksOrWaits)
{
    PlayerRig rig(std::make_unique<MorlaneTemplateAudioProcessor>());
    const auto first = writeWav(rig.folder.getChildFile("one.wav"), 48000.0, 30000, 0.5f);
    const auto second = writeWav(rig.folder.getChildFile("two.wav"), 44100.0, 20000, 0.5f);
    ASSERT_TRUE(rig.player->loadAudioFile(first).wasOk());
    rig.player->getTransport().setPlaying(true);
    rig.player->setInputMuted(false);

    std::atomic<bool> done{false};
    morlane::test::RealtimeCounts counts;
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> in(2, 2000), out(2, 2000);
            in.clear();
            in.setSample(0, 10, 0.5f);
            // Opened after the buffers are made, so their own allocations are not counted.
            morlane::test::WatchedRegion region;
            for (int block = 0; block < 3000; ++block)
            {
                const int n = block % 3 == 0 ? 2000 : 480; // longer than announced, too
                rig.player->audioDeviceIOCallbackWithContext(in.getArrayOfReadPointers(), 2,
                                                             out.getArrayOfWritePointers(), 2, n, {});
            }
            // Stored before done is set, and read by the main thread only after join(), so the
            // plain struct needs no lock.
            counts = region.counts();
            done.store(true);
        });

    auto& transport = rig.player->getTransport();
    // Each setting changes on its own cycle, so the combinations vary: tempo runs from 60 to 359,
    // every fifth round stops the transport and every fourth selects the live input. Every tenth
    // loads a file, in turn the 44.1 kHz one, which needs converting, and the 48 kHz one. The
    // index modulo 12 relies on choices() having at least 12 entries.
    for (int round = 0; !done.load(); ++round)
    {
        rig.player->setTempo(60.0 + round % 300);
        rig.player->setTimeSignature(morlane::TimeSignature::choices()[static_cast<size_t>(round) % 12]);
        transport.setPlaying(round % 5 != 0);
        rig.player->setSource(round % 4 == 0 ? StandalonePlayer::Source::input : StandalonePlayer::Source::file);
        if (round % 10 == 0)
        {
            ASSERT_TRUE(rig.player->loadAudioFile(round % 20 == 0 ? second : first).wasOk());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    audio.join();
    // Without the detector, counts of zero would prove nothing, so the test is reported as
    // skipped, not passed.
    if (!morlane::test::detectorIsActive())
        GTEST_SKIP() << "allocation counting is compiled out in this build";
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.locks, 0);
}
} // namespace
