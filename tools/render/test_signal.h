#pragma once

#include <juce_core/juce_core.h>

namespace morlane
{
// The built-in test signal: a sustained A minor chord of soft sawtooth voices,
// slightly detuned between left and right, peaking near -6 dBFS, with 20 ms
// fades at both ends. Deterministic: sample n is the same in every run.
class TestSignal
{
public:
    TestSignal(double sampleRate, juce::int64 lengthInSamples);

    // Fills `left` and `right` with `count` samples starting at sample `first`.
    void render(float* left, float* right, juce::int64 first, int count) const;

private:
    double sampleRate;
    juce::int64 length;
};
} // namespace morlane
