#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace morlane
{
// Float samples to integer PCM of 16 or 24 bits, rounded to the nearest step
// and clipped at full scale. At 16 bits triangular (TPDF) dither of one step
// either way goes in first, so that quiet passages fade into noise instead of
// turning into distortion; at 24 bits the rounding error lies far below any
// signal. The dither is seeded, so a render is the same every time.
class PcmQuantiser
{
public:
    explicit PcmQuantiser(int bitsPerSample);

    // Writes each sample as a 32-bit integer with the value in its top bits
    // (the framework's writers take integer data so) and counts the samples
    // beyond full scale, which clip.
    void quantise(const float* samples, int* out, int count) noexcept;

    bool dithers() const noexcept { return dither; }
    juce::int64 clippedSamples() const noexcept { return clipped; }

private:
    float nextUniform() noexcept;

    int shift;
    double scale, lowest, highest;
    bool dither;
    std::uint32_t state = 0x9e3779b9u;
    juce::int64 clipped = 0;
};
} // namespace morlane
