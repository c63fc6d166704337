/*
 * Checks SampleRateConverter::convert on generated mono buffers, over rate pairs that go up and
 * down by whole and by fractional ratios. Each result is held against something known beforehand:
 * the place of a click, the same tone computed directly at the new rate, the level left of a tone
 * too high for the new rate, or the input itself.
 */
#include "standalone/sample_rate_converter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using morlane::SampleRateConverter;

juce::AudioBuffer<float> tone(double frequency, double rate, int length, float level = 0.5f)
{
    juce::AudioBuffer<float> buffer(1, length);
    for (int i = 0; i < length; ++i)
        buffer.setSample(
            0, i, level * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * frequency * i / rate)));
    return buffer;
}

// Measures only the middle half, so what the converter does at the ends of the buffer does not
// count: 20000 samples are measured from 5000 up to 15000.
float rmsOfMiddle(const juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    return buffer.getRMSLevel(0, n / 4, n / 2);
}

const std::pair<double, double> kRates[] = {
    {44100.0, 48000.0}, {48000.0, 44100.0}, {96000.0, 48000.0}, {22050.0, 96000.0}, {48000.0, 192000.0}};

TEST(SampleRateConverter, ARecordingStillStartsOnItsFirstSample)
{
    for (const auto& [from, to] : kRates)
    {
        juce::AudioBuffer<float> click(1, 4000);
        click.clear();
        click.setSample(0, 0, 1.0f);
        const auto converted = SampleRateConverter::convert(click, from, to);
        EXPECT_EQ(converted.getNumSamples(), SampleRateConverter::convertedLength(4000, from, to));
        // A part sample at the end is rounded up: 4000 samples from 44100 to 48000 come to
        // 4353.74, so 4354; from 48000 to 44100 it is exactly 3675.
        EXPECT_EQ(converted.getNumSamples(), static_cast<int>(std::ceil(4000.0 * to / from)));
        // The click's peak stays on the first sample.
        int peak = 0;
        for (int i = 1; i < converted.getNumSamples(); ++i)
            if (std::abs(converted.getSample(0, i)) > std::abs(converted.getSample(0, peak)))
                peak = i;
        EXPECT_EQ(peak, 0) << from << " to " << to;
    }
}

TEST(SampleRateConverter, KeepsTonesInThePassBandAndRemovesWhatTheNewRateCannotHold)
{
    for (const auto& [from, to] : kRates)
    {
        const auto converted = SampleRateConverter::convert(tone(1000.0, from, 20000), from, to);
        const auto expected = tone(1000.0, to, converted.getNumSamples());
        EXPECT_NEAR(rmsOfMiddle(converted), rmsOfMiddle(expected), 0.005f) << from << " to " << to;
        float largestError = 0.0f;
        const int n = converted.getNumSamples();
        // Equal RMS would hide a shift in time; comparing sample by sample also fails when the
        // tone comes out early or late.
        for (int i = n / 4; i < 3 * n / 4; ++i)
            largestError = std::max(largestError, std::abs(converted.getSample(0, i) - expected.getSample(0, i)));
        EXPECT_LT(largestError, 0.002f) << from << " to " << to;
    }
    // 30 kHz at 96 kHz has no place at 48 kHz: it is filtered out, not folded down to 18 kHz.
    const auto folded = SampleRateConverter::convert(tone(30000.0, 96000.0, 48000), 96000.0, 48000.0);
    // A sine of amplitude 0.5 has an RMS of about 0.354; the bound is a thousandth of that, 60 dB
    // down.
    EXPECT_LT(rmsOfMiddle(folded), 0.5f * 0.707f * 0.001f);
}

TEST(SampleRateConverter, EqualRatesCopyUnchanged)
{
    const auto original = tone(440.0, 48000.0, 1000);
    const auto copy = SampleRateConverter::convert(original, 48000.0, 48000.0);
    ASSERT_EQ(copy.getNumSamples(), 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(copy.getSample(0, i), original.getSample(0, i));
}
} // namespace
