// The processor follows the host's transport whatever the host's message rate: a host
// that tells the position once, when playback starts, is heard exactly as one that tells
// it with every block.

#include "plugin/shell/processor.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// Tells a playing transport from quarter note 0 at the given tempo: with every block, or
// with the first block alone.
class Head : public juce::AudioPlayHead
{
public:
    Head(double tempo, bool everyBlock) : bpm(tempo), tellsEveryBlock(everyBlock) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!tellsEveryBlock && sample > 0)
            return {};
        PositionInfo info;
        info.setIsPlaying(true);
        info.setBpm(bpm);
        info.setTimeInSamples(sample);
        info.setPpqPosition(static_cast<double>(sample) * bpm / (60.0 * kRate));
        return info;
    }
    void advance(int samples) { sample += samples; }

private:
    double bpm;
    bool tellsEveryBlock;
    juce::int64 sample = 0;
};

// Two seconds of a constant signal through a gate on every other step.
juce::AudioBuffer<float> render(double bpm, bool everyBlock)
{
    MorlaneTemplateAudioProcessor processor;
    for (int step = 0; step < morlane::kMaxSteps; ++step)
        processor.sequencerData.stepValues[0][0][step] = step % 2 == 0 ? 1.0f : 0.0f;
    processor.parameters.getParameter(morlane::kParameter_EnvelopeLag)->setValueNotifyingHost(0.0f);
    Head head(bpm, everyBlock);
    processor.setPlayHead(&head);
    processor.setRateAndBufferSizeDetails(kRate, kBlock);
    processor.prepareToPlay(kRate, kBlock);

    juce::AudioBuffer<float> out(2, static_cast<int>(2 * kRate));
    juce::MidiBuffer midi;
    for (int start = 0; start < out.getNumSamples(); start += kBlock)
    {
        juce::AudioBuffer<float> block(2, kBlock);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(block.getWritePointer(c), 0.5f, kBlock);
        processor.processBlock(block, midi);
        head.advance(kBlock);
        for (int c = 0; c < 2; ++c)
            out.copyFrom(c, start, block, c, 0, std::min(kBlock, out.getNumSamples() - start));
    }
    return out;
}

bool same(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample(c, i) != b.getSample(c, i))
                return false;
    return true;
}

TEST(TransportFollow, OnePositionAtPlaybackStartIsHeardAsAPositionEveryBlock)
{
    const auto toldOnce = render(90.0, false);
    EXPECT_TRUE(same(toldOnce, render(90.0, true))) << "a single message at 90 bpm must keep the 90 bpm grid";
    EXPECT_FALSE(same(toldOnce, render(120.0, true))) << "the grid at 90 bpm differs from the one at 120";

    // At 90 bpm a sixteenth lasts 8000 samples: step 1 (silent) spans 8000..16000.
    EXPECT_GT(toldOnce.getSample(0, 4000), 0.4f);
    EXPECT_LT(std::abs(toldOnce.getSample(0, 12000)), 0.01f);
    EXPECT_GT(toldOnce.getSample(0, 20000), 0.4f);
}
} // namespace
