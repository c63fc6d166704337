#include "drum_loop.h"

#include <cmath>
#include <random>

namespace morlane
{
namespace
{
constexpr double kKickLevel = 0.9;
constexpr double kKickDecay = 0.05;
constexpr double kHatDecay = 0.015;
constexpr double kHatBelowKickDb = 30.0;
constexpr double kAttackSeconds = 0.001;

void addKick(std::vector<float>& left, std::vector<float>& right, size_t start, double rate)
{
    const double twoPi = juce::MathConstants<double>::twoPi;
    double phase = 0.0;
    for (size_t i = 0; start + i < left.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        phase += twoPi * (50.0 + 100.0 * std::exp(-t / 0.03)) / rate;
        const double envelope = std::min(1.0, t / kAttackSeconds) * std::exp(-t / kKickDecay);
        if (envelope < 1.0e-6 && t > kAttackSeconds)
            break;
        const auto value = static_cast<float>(kKickLevel * envelope * std::sin(phase));
        left[start + i] += value;
        right[start + i] += value;
    }
}

void addHat(std::vector<float>& left, std::vector<float>& right, size_t start, double rate, std::minstd_rand& noise)
{
    const double level = kKickLevel * std::pow(10.0, -kHatBelowKickDb / 20.0);
    const auto length = static_cast<size_t>(4.0 * kHatDecay * rate);
    for (size_t i = 0; i < length && start + i < left.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        const double white = static_cast<double>(noise()) / static_cast<double>(std::minstd_rand::max()) * 2.0 - 1.0;
        const double value = level * std::exp(-t / kHatDecay) * white;
        // A little to the right, as a mix would place it.
        left[start + i] += static_cast<float>(0.8 * value);
        right[start + i] += static_cast<float>(value);
    }
}
} // namespace

DrumLoop::DrumLoop(double sampleRate)
{
    const double samplesPerBeat = sampleRate * 60.0 / kBpm;
    const auto length = static_cast<size_t>(std::llround(kBeatsPerLoop * samplesPerBeat));
    left.assign(length, 0.0f);
    right.assign(length, 0.0f);
    for (const double beat : kKickBeats)
        addKick(left, right, static_cast<size_t>(std::llround(beat * samplesPerBeat)), sampleRate);
    std::minstd_rand noise(3);
    for (int eighth = 0; eighth < static_cast<int>(2.0 * kBeatsPerLoop); ++eighth)
        addHat(left, right, static_cast<size_t>(std::llround(eighth * 0.5 * samplesPerBeat)), sampleRate, noise);
}

void DrumLoop::render(float* outLeft, float* outRight, juce::int64 first, int count) const
{
    const auto length = static_cast<juce::int64>(left.size());
    for (int i = 0; i < count; ++i)
    {
        const auto n = static_cast<size_t>((first + i) % length);
        outLeft[i] = left[n];
        outRight[i] = right[n];
    }
}
} // namespace morlane
