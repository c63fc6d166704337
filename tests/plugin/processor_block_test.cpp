// What the processor's block callback adds to the engine (whose own behaviour the
// engine tests check): the parameters and the play head read at every block, MIDI left
// alone, prepareToPlay and reset handed on, what the window is told.
#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"
#include "support/engine/fake_play_head.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using morlane::test::FakePlayHead;

struct ProcessorRig
{
    ProcessorRig()
    {
        processor.setPlayHead(&head);
        processor.prepareToPlay(48000.0, 512);
        head.info.setIsPlaying(true);
        head.info.setBpm(120.0);
    }

    void set(const juce::String& id, float plain)
    {
        auto* parameter = processor.parameters.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    }

    // One block of a tone at quarter note ppq; the output.
    juce::AudioBuffer<float> block(double ppq, int n = 512)
    {
        head.info.setPpqPosition(ppq);
        head.info.setTimeInSamples(static_cast<juce::int64>(ppq * 24000.0));
        juce::AudioBuffer<float> buffer(2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample(c, i, input(c, i));
        processor.processBlock(buffer, midi);
        return buffer;
    }

    static float input(int channel, int i) { return 0.5f * std::sin(0.02f * static_cast<float>(i + 3 * channel)); }

    MorlaneTemplateAudioProcessor processor;
    FakePlayHead head;
    juce::MidiBuffer midi;
};

TEST(ProcessorBlock, ReadsTheParametersAtEveryBlock)
{
    ProcessorRig rig;
    // Quarter note 1 at 1/16 is step 4; at 1/32 step 8, from the next block on.
    rig.block(1.0);
    EXPECT_EQ(rig.processor.currentStep.load(), 4);
    rig.set(morlane::kParameter_SequencerRateD, 32.0f);
    rig.block(1.0);
    EXPECT_EQ(rig.processor.currentStep.load(), 8);

    // A silent pattern 3: heard once it is selected, not before.
    for (int s = 0; s < morlane::kMaxSteps; ++s)
        rig.processor.sequencerData.stepValues[2][morlane::kLaneLevel][s].store(0.0f);
    auto out = rig.block(2.0);
    EXPECT_EQ(out.getSample(0, 100), ProcessorRig::input(0, 100));
    rig.set(morlane::kParameter_PatternNumber, 3.0f);
    for (int b = 0; b < 10; ++b)
        out = rig.block(2.0 + 0.1 * b);
    EXPECT_LT(std::abs(out.getSample(0, 511)), 1e-6f);
}

TEST(ProcessorBlock, ReadsThePlayHeadAtEveryBlock)
{
    ProcessorRig rig;
    const auto window = rig.processor.editorContext();
    window.audioPeaks.watch(true); // as an open window does
    rig.head.info.setBpm(140.0);
    rig.block(0.0);
    EXPECT_EQ(rig.processor.hostTempo.load(), 140.0f);
    rig.block(3.1); // a jump: step 12 at 1/16
    EXPECT_EQ(rig.processor.currentStep.load(), 12);
    // The window is told the tempo and the audio's level where step 12 played (from
    // the slot 0.4 of the way into it on: quarter note 3.1 is 0.4 into the step).
    EXPECT_EQ(window.hostTempo.load(), 140.0f);
    EXPECT_EQ(window.audioPeaks.getMeasuredBlocks(), 2u);
    constexpr int slots = morlane::AudioPeaks::kSlotsPerStep;
    EXPECT_NEAR(window.audioPeaks.read(12 * slots + (4 * slots) / 10).input, 0.5f, 0.01f);

    // No position, then no play head at all: the transport last told carries on.
    rig.head.present = false;
    rig.block(0.0);
    EXPECT_EQ(rig.processor.hostTempo.load(), 140.0f);
    rig.head.present = true;
    rig.head.info.setBpm(90.0);
    rig.block(0.0);
    EXPECT_EQ(rig.processor.hostTempo.load(), 90.0f);
    rig.processor.setPlayHead(nullptr);
    rig.block(0.0);
    EXPECT_EQ(rig.processor.hostTempo.load(), 90.0f);

    // An instance never told a position is stopped at zero at 120 bpm.
    MorlaneTemplateAudioProcessor untold;
    untold.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    buffer.clear();
    untold.processBlock(buffer, rig.midi);
    EXPECT_EQ(untold.hostTempo.load(), 120.0f);
    EXPECT_EQ(untold.currentStep.load(), 0);
}

TEST(ProcessorBlock, LeavesMidiUntouched)
{
    ProcessorRig rig;
    rig.midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 10);
    rig.block(0.0);
    EXPECT_EQ(rig.midi.getNumEvents(), 1);
}

TEST(ProcessorBlock, ResetStartsTheNextBlockWithoutGlides)
{
    ProcessorRig rig;
    for (int s = 0; s < morlane::kMaxSteps; ++s)
        rig.processor.sequencerData.stepValues[0][morlane::kLaneLevel][s].store(0.5f);
    rig.block(0.0);
    rig.set(morlane::kParameter_EnvelopeDepth, 0.0f);
    rig.processor.reset();
    const auto out = rig.block(0.25);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(out.getSample(0, i), ProcessorRig::input(0, i)) << i; // depth 0 at once: dry
}
} // namespace
