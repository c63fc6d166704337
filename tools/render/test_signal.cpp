/*
 * Computes a chord by summing sine harmonics, separately for left and right. Each sample depends
 * only on its position in the whole signal and no phase is carried over, so blocks of any size and
 * order join without a seam.
 */
#include "test_signal.h"

#include <cmath>

namespace morlane
{
namespace
{
constexpr double kChord[] = {110.0, 220.0, 261.6256, 329.6276, 440.0};
constexpr int kHarmonics = 8;
constexpr double kDetune = 1.0015;
constexpr double kFadeSeconds = 0.02;
constexpr double kLevel = 0.11;
} // namespace

TestSignal::TestSignal(double rate, juce::int64 lengthInSamples) : sampleRate(rate), length(lengthInSamples) {}

void TestSignal::render(float* left, float* right, juce::int64 first, int count) const
{
    const double twoPi = juce::MathConstants<double>::twoPi;
    const double fadeLength = kFadeSeconds * sampleRate;

    for (int i = 0; i < count; ++i)
    {
        const juce::int64 n = first + i;
        const double t = static_cast<double>(n) / sampleRate;
        double l = 0.0, r = 0.0;
        for (const double frequency : kChord)
            for (int k = 1; k <= kHarmonics; ++k)
            {
                // Band-limited sawtooth, its upper harmonics rolled off for a soft pad.
                const double amplitude = 1.0 / (k * (1.0 + 0.25 * k));
                l += amplitude * std::sin(twoPi * frequency * k * t);
                r += amplitude * std::sin(twoPi * frequency * kDetune * k * t + 0.3 * k);
            }

        const double fromStart = static_cast<double>(n) / fadeLength;
        // The last sample, length - 1, gives 0 here just as sample 0 does above, so both ends are
        // silent. At 48000 Hz fadeLength is 960: sample 480 has a gain of 0.5, and the clamp holds
        // the middle at 1.
        const double toEnd = static_cast<double>(length - 1 - n) / fadeLength;
        const double fade = juce::jlimit(0.0, 1.0, std::min(fromStart, toEnd));
        left[i] = static_cast<float>(kLevel * fade * l);
        right[i] = static_cast<float>(kLevel * fade * r);
    }
}
} // namespace morlane
