/*
 * Converts between proportions and plain values along linear, quadratic, cubic and bipolar
 * quadratic curves. Each map function limits the proportion, bends it and scales it onto the
 * range; its unmap partner normalises the value and applies the matching root. No state is kept
 * between calls.
 */
#include "engine/mapping_curves.h"

#include <algorithm>
#include <cmath>

namespace morlane
{
namespace
{
// A value below the start, or not a number, counts as the start; above the end as the end.
float normalise(float start, float end, float value)
{
    if (!(value >= start))
        return 0.0f;
    // The end must lie above the start, since their difference is the divisor.
    return (std::min(value, end) - start) / (end - start);
}

float clampProportion(float p)
{
    // Written so that a NaN proportion lands on 0 instead of passing through.
    return p > 1.0f ? 1.0f : (p >= 0.0f ? p : 0.0f);
}
} // namespace

float morlaneLinearMapFunction(float start, float end, float proportion)
{
    return start + clampProportion(proportion) * (end - start);
}

float morlaneLinearUnMapFunction(float start, float end, float value)
{
    return normalise(start, end, value);
}

float morlaneQuadraticMapFunction(float start, float end, float proportion)
{
    const float p = clampProportion(proportion);
    return start + std::min(p * p, 1.0f) * (end - start);
}

float morlaneQuadraticUnMapFunction(float start, float end, float value)
{
    return std::sqrt(normalise(start, end, value));
}

float morlaneCubicMapFunction(float start, float end, float proportion)
{
    const float p = clampProportion(proportion);
    // With a range of 1..300, proportion 0.5 cubes to 0.125 and gives 38.375.
    return start + clampProportion(p * p * p) * (end - start);
}

float morlaneCubicUnMapFunction(float start, float end, float value)
{
    return std::cbrt(normalise(start, end, value));
}

float morlaneBipolarQuadraticMapFunction(float start, float end, float proportion)
{
    const float p = clampProportion(proportion);
    // Squaring loses the side of the centre, so the sign is kept apart and put back afterwards.
    const float sign = p < 0.5f ? -1.0f : 1.0f;
    const float d = 2.0f * p - 1.0f;
    // For -100..100, p = 0.25 gives d = -0.5 and -100 + 100 x (1 - 0.25) = -25.
    return start + (end - start) / 2.0f * (1.0f + sign * std::min(d * d, 1.0f));
}

float morlaneBipolarQuadraticUnMapFunction(float start, float end, float value)
{
    const float n = normalise(start, end, value);
    const float sign = n < 0.5f ? -1.0f : 1.0f;
    // The inverse of that example: -25 normalises to 0.375, the root of 0.25 is 0.5, and (1 - 0.5)
    // / 2 returns 0.25.
    return (1.0f + sign * std::sqrt(std::abs(2.0f * n - 1.0f))) / 2.0f;
}
} // namespace morlane
