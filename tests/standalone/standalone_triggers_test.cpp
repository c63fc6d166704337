// What the Standalone hands the plug-in's triggers: the notes of its MIDI inputs, and
// the device's live input as the sidechain while a file loop plays.
#include "standalone_test_rig.h"

#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"
#include "standalone/standalone_processor.h"
#include "support/engine/realtime_detector.h"
#include "support/ui/ui_events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using morlane::StandalonePlayer;
using standalone_test::PlayerRig;

constexpr float kMidiMode = 1.0f, kAudioMode = 2.0f;

double secondsNow()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

juce::MidiMessage noteOn(int note, int velocity, double seconds)
{
    auto message = juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(velocity));
    message.setTimeStamp(seconds);
    return message;
}

juce::File writeTone(const juce::File& file, float level)
{
    juce::AudioBuffer<float> buffer(1, 48000);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample(0, i, level * static_cast<float>(std::sin(0.05 * i)));
    juce::WavAudioFormat wav;
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), 48000.0, 1, 32, {}, 0));
    writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
    return file;
}

// The Standalone's own processor (with its sidechain) on the test device.
struct TriggerRig
{
    explicit TriggerRig(float trigger, testing_support::FakeDeviceSettings device = {})
        : rig(morlane::createStandaloneProcessor(), device)
    {
        set(morlane::kParameter_TriggerMode, trigger);
    }

    MorlaneTemplateAudioProcessor& processor()
    {
        return dynamic_cast<MorlaneTemplateAudioProcessor&>(rig.player->getProcessor());
    }

    void set(const juce::String& id, float plain)
    {
        auto* parameter = processor().parameters.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    }

    // The clock's restarts over that many blocks.
    int triggersOver(int blocks)
    {
        int triggers = 0;
        for (int i = 0; i < blocks; ++i)
        {
            rig.device().renderBlocks(1);
            triggers += processor().lastBlockReport().triggers;
        }
        return triggers;
    }

    PlayerRig rig;
};

// In the MIDI mode a note restarts the pattern at its sample of the next block
// (its arrival, a block late): the step heard goes back to the first. A note-on of
// velocity 0 is a note-off and restarts nothing.
TEST(StandaloneTriggers, NotesFromTheMidiInputsRestartThePatternInTheNextBlock)
{
    TriggerRig rig(kMidiMode);
    auto& processor = rig.processor();
    EXPECT_EQ(rig.triggersOver(20), 0); // 9600 samples at 120 bpm: the second sixteenth
    EXPECT_EQ(processor.currentStep.load(), 1);

    // Half a block (5 ms) ago: about the middle of the next block.
    rig.rig.player->getMidiInputCallback().handleIncomingMidiMessage(nullptr, noteOn(60, 100, secondsNow() - 0.005));
    rig.rig.device().renderBlocks(1);
    const auto report = processor.lastBlockReport();
    EXPECT_EQ(report.triggers, 1);
    EXPECT_GE(report.lastTriggerAt, 230);
    EXPECT_LT(report.lastTriggerAt, 480);
    rig.rig.device().renderBlocks(1);
    EXPECT_EQ(processor.currentStep.load(), 0); // at the next block's first sample

    rig.rig.player->getMidiInputCallback().handleIncomingMidiMessage(nullptr, noteOn(60, 0, secondsNow()));
    EXPECT_EQ(rig.triggersOver(2), 0);
}

// The audio mode listens to the sidechain, which is the live input while a file loop
// plays and the device has inputs; otherwise to the main input (the file, or the live
// input itself). The file's tone starts at its first sample, the device's input too:
// each source that reaches the detector triggers once.
TEST(StandaloneTriggers, TheLiveInputIsTheSidechainWhileAFileLoopPlays)
{
    struct Case
    {
        const char* what;
        StandalonePlayer::Source source;
        bool deviceHasInputs;
        float fileLevel, inputLevel;
        int triggers;
    };
    const Case cases[] = {
        {"a pad played over a quiet loop", StandalonePlayer::Source::file, true, 0.01f, 0.5f, 1},
        {"a silent input over a loud loop", StandalonePlayer::Source::file, true, 0.5f, 0.0f, 0},
        {"no inputs: the loud loop", StandalonePlayer::Source::file, false, 0.5f, 0.5f, 1},
        {"no inputs: the quiet loop", StandalonePlayer::Source::file, false, 0.01f, 0.5f, 0},
        {"the live input as the source", StandalonePlayer::Source::input, true, 0.01f, 0.5f, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        testing_support::FakeDeviceSettings device;
        device.inputLevel = c.inputLevel;
        TriggerRig rig(kAudioMode, device);
        auto& player = *rig.rig.player;
        if (!c.deviceHasInputs)
        {
            auto setup = player.getDeviceManager().getAudioDeviceSetup();
            setup.useDefaultInputChannels = false;
            setup.inputChannels.clear();
            ASSERT_TRUE(player.getDeviceManager().setAudioDeviceSetup(setup, true).isEmpty());
        }
        ASSERT_TRUE(player.loadAudioFile(writeTone(rig.rig.folder.getChildFile("loop.wav"), c.fileLevel)).wasOk());
        player.setSource(c.source);
        player.setInputMuted(false);
        player.getTransport().setPlaying(true);
        EXPECT_EQ(rig.triggersOver(40), c.triggers); // 0.4 s, inside the file's second
    }
}

// The inputs chosen in the settings are opened again at the next start (on test inputs:
// the system's own are never listed here).
TEST(StandaloneTriggers, TheChosenMidiInputsAreKeptAndOpenedAtTheNextStart)
{
    PlayerRig rig;
    auto& midi = rig.midi;
    midi.present = {juce::MidiDeviceInfo{"Keyboard", "24-0"}, juce::MidiDeviceInfo{"Pads", "28-0"}};
    rig.player->rescanDevices(); // as the settings do when they open

    midi.open.add("28-0"); // the settings' list ticked
    rig.player->getDeviceManager().sendChangeMessage();
    testing_support::runDispatchLoopUntil(50);
    ASSERT_EQ(rig.player->getMidiInputChoice().getChosen().size(), 1);

    midi.open.clear();
    rig.restart();
    rig.openDevice();
    EXPECT_EQ(midi.open, juce::StringArray{"28-0"});
}

// The whole callback on an audio thread while notes arrive on a MIDI thread of their
// own (storms of them, pattern notes among them) and the window's thread switches the
// source (the sidechain on and off) and the trigger mode.
TEST(StandaloneTriggers, TheAudioCallbackWithNotesArrivingNeverAllocatesLocksOrWaits)
{
    TriggerRig rig(kMidiMode);
    auto& player = *rig.rig.player;
    ASSERT_TRUE(player.loadAudioFile(writeTone(rig.rig.folder.getChildFile("loop.wav"), 0.5f)).wasOk());
    player.getTransport().setPlaying(true);

    std::atomic<bool> done{false};
    std::atomic<int> noteRounds{0}, windowRounds{0};
    morlane::test::RealtimeCounts counts;
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> in(2, 2000), out(2, 2000);
            for (int i = 0; i < 2000; ++i)
                in.setSample(0, i, i % 300 < 10 ? 0.8f : 0.0f); // clicks
            while (noteRounds.load() == 0)
                std::this_thread::yield();
            morlane::test::WatchedRegion region;
            // Until both other threads have done their part many times over.
            for (int block = 0; block < 2000 || noteRounds.load() < 50 || windowRounds.load() < 50; ++block)
            {
                const int n = block % 3 == 0 ? 2000 : 480;
                player.audioDeviceIOCallbackWithContext(in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(),
                                                        2, n, {});
            }
            counts = region.counts();
            done.store(true);
        });
    std::thread notes(
        [&]
        {
            for (int i = 0; !done.load(); ++i)
            {
                for (int k = 0; k < 64; ++k)
                    player.getMidiInputCallback().handleIncomingMidiMessage(
                        nullptr, noteOn(k % 2 == 0 ? 36 + k % 8 : 60 + k, 1 + k, secondsNow()));
                noteRounds.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(500 + i % 1000));
            }
        });
    for (int round = 0; !done.load(); ++round)
    {
        player.setSource(round % 3 == 0 ? StandalonePlayer::Source::input : StandalonePlayer::Source::file);
        rig.set(morlane::kParameter_TriggerMode, round % 2 == 0 ? kMidiMode : kAudioMode);
        windowRounds.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    audio.join();
    notes.join();
    EXPECT_GT(rig.processor().lastTrigger.load(), 0) << "the notes and clicks restarted the pattern";
    if (!morlane::test::detectorIsActive())
        GTEST_SKIP() << "allocation counting is compiled out in this build";
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.locks, 0);
}
} // namespace
