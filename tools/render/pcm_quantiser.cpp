/*
 * Scales float samples to 16 or 24 bits, adds dither at 16, rounds, clamps and left-aligns the
 * result in 32 bits. The dither state and the clip count carry over from call to call.
 */
#include "pcm_quantiser.h"

#include <algorithm>
#include <cmath>

namespace morlane
{
PcmQuantiser::PcmQuantiser(int bitsPerSample)
    : shift(32 - bitsPerSample), scale(std::ldexp(1.0, bitsPerSample - 1)), lowest(-scale), highest(scale - 1.0),
      dither(bitsPerSample <= 16)
{
    jassert(bitsPerSample == 16 || bitsPerSample == 24);
}

float PcmQuantiser::nextUniform() noexcept
{
    // xorshift32: plenty for dither, and the same sequence on every machine.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
}

void PcmQuantiser::quantise(const float* samples, int* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        // NaN and infinity become zero and do not count as clipped.
        const double exact = std::isfinite(samples[i]) ? static_cast<double>(samples[i]) * scale : 0.0;
        // Tested before the dither, so noise alone does not count as clipping.
        if (exact < lowest - 0.5 || exact > highest + 0.5)
            ++clipped;
        double v = exact;
        if (dither)
            v += static_cast<double>(nextUniform()) - static_cast<double>(nextUniform()); // -1..1 steps, triangular
        v = std::clamp(std::round(v), lowest, highest);
        // At 16 bits, 0.5 becomes 16384 before dither and 1073741824 after the shift.
        out[i] = static_cast<int>(static_cast<std::uint32_t>(static_cast<int>(v)) << shift);
    }
}
} // namespace morlane
