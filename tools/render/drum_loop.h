#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace morlane
{
// The built-in drum loop: two bars of 4/4 at 120 BPM, played over and over. A kick
// (a sine falling from 150 to 50 Hz, peaking near -1 dBFS, fading with a 50 ms time
// constant) at times that keep off the sixteenth-note grid, as a played or broken
// beat does, and a closed hi-hat (15 ms of noise) on every eighth note, 30 dB below
// the kick. Made to show the audio trigger mode: at the default threshold and hold-off
// every kick triggers once and the hi-hat never. Deterministic: sample n is the same
// in every run.
class DrumLoop
{
public:
    static constexpr double kBpm = 120.0;
    static constexpr double kBeatsPerLoop = 8.0;
    // Where the kicks start in the loop, in beats.
    static constexpr std::array<double, 8> kKickBeats{0.0, 0.8, 2.1, 2.7, 4.0, 5.4, 6.3, 7.05};

    explicit DrumLoop(double sampleRate);

    // Fills `left` and `right` with `count` samples starting at sample `first`.
    void render(float* left, float* right, juce::int64 first, int count) const;

private:
    std::vector<float> left, right; // one pass of the loop
};
} // namespace morlane
