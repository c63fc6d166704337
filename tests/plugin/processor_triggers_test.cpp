// What the processor hands the engine for the triggers (whose rules the engine tests
// check): the notes of the MIDI buffer, the trigger settings from the parameters, the
// sidechain bus's channels; and what it tells after a block: the report, the last trigger.
//
// The rig plays at 1 kHz with the shortest lag (1 ms), so the lag filter follows at once
// and the output of a constant input is that input times the raw envelope. Every step is
// a gate open for the first half of the step, at its own level: step s of pattern index p
// at (s + 1 + 8 p) / 16. At 120 bpm and 1/16 a step lasts 125 samples.

#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"
#include "support/engine/fake_play_head.h"
#include "support/engine/realtime_detector.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using Set = juce::AudioChannelSet;
using Buses = MorlaneTemplateAudioProcessor::Buses;

constexpr double kRate = 1000.0;
constexpr int kBlock = 512;
constexpr float kQuiet = 0.01f; // -40 dB: below any threshold used here

float levelOf(int pattern, int step)
{
    return static_cast<float>(step + 1 + 8 * pattern) / 16.0f;
}

struct TriggerRig
{
    explicit TriggerRig(const Set& sidechain = Set::disabled(), const Set& main = Set::stereo(),
                        const Set& output = Set::stereo())
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(main);
        layout.inputBuses.add(sidechain);
        layout.outputBuses.add(output);
        EXPECT_TRUE(processor.setBusesLayout(layout));
        processor.setPlayHead(&head);
        processor.prepareToPlay(kRate, kBlock);
        head.info.setIsPlaying(true);
        head.info.setBpm(120.0);
        set(morlane::kParameter_EnvelopeLag, 1.0f);
        for (int p = 0; p < 2; ++p)
        {
            processor.sequencerData.patternLength[p].store(8.0f);
            for (int s = 0; s < 8; ++s)
            {
                auto& lanes = processor.sequencerData.stepValues[p];
                lanes[morlane::kLaneLevel][s].store(levelOf(p, s));
                lanes[morlane::kLanePolarity][s].store(1.0f);
                lanes[morlane::kLaneDivisions][s].store(0.0f);
                lanes[morlane::kLaneType][s].store(4.0f);
            }
        }
    }

    void set(const juce::String& id, float plain)
    {
        auto* parameter = processor.parameters.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    }

    // Block b (from time 0) with the main input at `main` and the sidechain's channels at
    // `sidechain` (per sample), the notes of `midi`; the left output.
    std::vector<float> block(int b, const std::function<float(int)>& main = [](int) { return 1.0f; },
                             const std::function<float(int)>& sidechain = [](int) { return 0.0f; })
    {
        const auto layout = processor.getBusesLayout();
        const int inputs = layout.getMainInputChannels(), sidechains = layout.getNumChannels(true, 1);
        juce::AudioBuffer<float> buffer(std::max(inputs + sidechains, layout.getMainOutputChannels()), kBlock);
        buffer.clear();
        for (int i = 0; i < kBlock; ++i)
        {
            for (int c = 0; c < inputs; ++c)
                buffer.setSample(c, i, main(i));
            for (int c = inputs; c < inputs + sidechains; ++c)
                buffer.setSample(c, i, sidechain(i));
        }
        head.info.setTimeInSamples(b * kBlock);
        head.info.setPpqPosition(b * kBlock / 500.0);
        {
            const morlane::test::WatchedRegion region;
            processor.processBlock(buffer, midi);
            audioThread.allocations += region.counts().allocations;
            audioThread.locks += region.counts().locks;
        }
        midi.clear();
        right.assign(buffer.getReadPointer(1), buffer.getReadPointer(1) + kBlock);
        return {buffer.getReadPointer(0), buffer.getReadPointer(0) + kBlock};
    }

    MorlaneTemplateAudioProcessor processor{Buses::withSidechain};
    morlane::test::FakePlayHead head;
    juce::MidiBuffer midi;
    std::vector<float> right;
    morlane::test::RealtimeCounts audioThread; // what the block callbacks allocated and locked
};

TEST(ProcessorTriggers, NotesInTheMidiBufferRestartTheClockInTheMidiMode)
{
    TriggerRig rig;
    rig.set(morlane::kParameter_TriggerMode, 1.0f);
    rig.block(0);
    rig.midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 100);
    rig.midi.addEvent(juce::MidiMessage::noteOn(1, 62, static_cast<juce::uint8>(0)), 300); // a note-off
    rig.midi.addEvent(juce::MidiMessage::noteOff(1, 60), 400);
    const auto out = rig.block(1);
    // Free-running, sample 611 plays step 4, 0.89 through it (closed); the note starts step 0.
    EXPECT_EQ(out[99], 0.0f);
    EXPECT_EQ(out[100], levelOf(0, 0));
    EXPECT_EQ(out[300], 0.0f) << "200 samples on: step 1, closed; the velocity 0 restarted nothing";
    const auto& report = rig.processor.lastBlockReport();
    EXPECT_EQ(report.triggers, 1);
    EXPECT_EQ(report.lastTriggerAt, 100);
    EXPECT_EQ(report.chosenPattern, -1);
    EXPECT_EQ(rig.processor.lastTrigger.load(), kBlock + 100);

    // In the sync mode a note outside the pattern notes does nothing.
    TriggerRig sync;
    sync.block(0);
    sync.midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 100);
    sync.block(1);
    EXPECT_EQ(sync.processor.lastBlockReport().triggers, 0);
    EXPECT_EQ(sync.processor.lastTrigger.load(), -1);
}

// The processor reports the note's choice; following it with "PatternNumber" is for the
// format, which tells its host in the same call.
TEST(ProcessorTriggers, APatternNoteChoosesThePatternFromItsSampleAndIsReported)
{
    for (const float mode : {0.0f, 1.0f})
    {
        SCOPED_TRACE(mode == 0.0f ? "sync" : "MIDI");
        TriggerRig rig;
        rig.set(morlane::kParameter_TriggerMode, mode);
        rig.block(0);
        rig.midi.addEvent(juce::MidiMessage::noteOn(1, 37, static_cast<juce::uint8>(90)), 50);
        const auto out = rig.block(1);
        // Sample 561 plays step 4, 0.49 through it (open), in both modes; from the note on,
        // pattern 2 plays: on at step 4 in the sync mode, from step 0 in the MIDI mode.
        EXPECT_EQ(out[49], levelOf(0, 4));
        EXPECT_EQ(out[50], mode == 0.0f ? levelOf(1, 4) : levelOf(1, 0));
        EXPECT_EQ(mode == 0.0f ? out[140] : out[190], mode == 0.0f ? levelOf(1, 5) : levelOf(1, 1));
        EXPECT_EQ(rig.processor.lastBlockReport().chosenPattern, 1);
        EXPECT_EQ(rig.processor.lastBlockReport().chosenAt, 50);
        EXPECT_EQ(rig.processor.parameters.getRawParameterValue(morlane::kParameter_PatternNumber)->load(), 1.0f);
    }
}

// A click of 0.5 at sample 200 of block 1, on the main input or the sidechain, in the
// audio mode, over a quiet main input.
TEST(ProcessorTriggers, TheAudioModeListensToTheSidechainWhenTheBusIsOn)
{
    const auto click = [](int i) { return i == 200 ? 0.5f : 0.0f; };
    const auto quietWithClick = [](int i) { return i == 200 ? 0.5f : kQuiet; };
    const auto quiet = [](int) { return kQuiet; };
    const struct
    {
        const char* name;
        Set main, sidechain, output;
        bool clickInSidechain;
        int triggers;
    } cases[] = {
        {"no sidechain: the main input", Set::stereo(), Set::disabled(), Set::stereo(), false, 1},
        {"a stereo sidechain", Set::stereo(), Set::stereo(), Set::stereo(), true, 1},
        {"a stereo sidechain, the click in the main input", Set::stereo(), Set::stereo(), Set::stereo(), false, 0},
        {"a mono sidechain beside a mono input, the right output on its channel", Set::mono(), Set::mono(),
         Set::stereo(), true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TriggerRig rig(c.sidechain, c.main, c.output);
        rig.set(morlane::kParameter_TriggerMode, 2.0f);
        rig.block(0, quiet);
        const auto out = c.clickInSidechain ? rig.block(1, quiet, click) : rig.block(1, quietWithClick);
        EXPECT_EQ(rig.processor.lastBlockReport().triggers, c.triggers);
        if (c.triggers > 0)
        {
            EXPECT_EQ(rig.processor.lastBlockReport().lastTriggerAt, 200);
            EXPECT_EQ(out[201], kQuiet * levelOf(0, 0));
        }
        EXPECT_EQ(rig.right, out) << "both sides alike";
    }
}

TEST(ProcessorTriggers, TheThresholdAndTheHoldOffAreTheParameters)
{
    const struct
    {
        float thresholdDb, holdoffMs, clickLevel;
        int triggers;
    } cases[] = {
        {-24.0f, 50.0f, 0.05f, 0}, // -26 dB
        {-30.0f, 50.0f, 0.05f, 2}, // the clicks 60 ms apart
        {-30.0f, 100.0f, 0.05f, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.thresholdDb << " dB, " << c.holdoffMs << " ms");
        TriggerRig rig;
        rig.set(morlane::kParameter_TriggerMode, 2.0f);
        rig.set(morlane::kParameter_TriggerThreshold, c.thresholdDb);
        rig.set(morlane::kParameter_TriggerHoldoff, c.holdoffMs);
        rig.block(0, [](int) { return 0.0f; });
        rig.block(1, [&c](int i) { return i == 200 || i == 260 ? c.clickLevel : 0.0f; });
        EXPECT_EQ(rig.processor.lastBlockReport().triggers, c.triggers);
    }
}

// Blocks with 64 note-ons each, pattern notes among them, in every mode with one shot,
// a sidechain on: nothing on the audio thread allocates, locks or waits.
TEST(ProcessorTriggers, AStormOfNotesAndPatternSwitchesNeverAllocatesLocksOrWaits)
{
    TriggerRig rig(Set::stereo());
    rig.set(morlane::kParameter_OneShot, 1.0f);
    for (int b = 0; b < 24; ++b)
    {
        rig.set(morlane::kParameter_TriggerMode, static_cast<float>(b % 3));
        for (int k = 0; k < 64; ++k)
            rig.midi.addEvent(juce::MidiMessage::noteOn(1, k % 2 == 0 ? 36 + (k + b) % 8 : 60,
                                                        static_cast<juce::uint8>(k % 7 == 0 ? 0 : 100)),
                              (k * 8 + b) % kBlock);
        rig.block(
            b, [](int i) { return i % 100 == 0 ? 0.9f : 0.0f; }, [](int i) { return i % 64 == 0 ? 0.9f : 0.0f; });
        EXPECT_GE(rig.processor.lastBlockReport().chosenPattern, 0);
    }
    if (!morlane::test::detectorIsActive())
        GTEST_SKIP() << "the realtime detector is compiled out in sanitizer builds";
    EXPECT_EQ(rig.audioThread.allocations, 0);
    EXPECT_EQ(rig.audioThread.locks, 0);
}
} // namespace
