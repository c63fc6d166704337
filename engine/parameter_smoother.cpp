/*
 * Moves a value towards its target by a fixed fraction of the remaining distance per sample,
 * carrying it over from block to block.
 */
#include "engine/parameter_smoother.h"

#include <algorithm>

namespace morlane
{
float ParameterSmoother::coefficientFor(float sampleRate) noexcept
{
    const float x = 4.0f * (1.0f / sampleRate);
    const float r = 1.0f - x;
    // At 48000 Hz this is about 0.000417, so the distance falls to 1/e in roughly 2400 samples.
    return 1.0f - r * r * r * r * r;
}

bool ParameterSmoother::process(float target, float* out, int n) noexcept
{
    if (!primed || target == current)
    {
        current = target;
        primed = true;
        if (n > 0)
            out[0] = target;
        return true;
    }
    for (int i = 0; i < n; ++i)
    {
        const float next = current + (target - current) * coefficient;
        // This can happen just short of the target; the next block with that target then returns
        // true at its first sample.
        if (next == current)
        {
            // The step has rounded away: every further sample would repeat this value.
            if (i == 0)
            {
                out[0] = current;
                return true;
            }
            std::fill(out + i, out + n, current);
            return false;
        }
        current = next;
        out[i] = current;
    }
    return false;
}
} // namespace morlane
