// The shape loops select between values per sample. Nothing here relies on floating-point
// exceptions, so GCC may compute both sides of a selection and vectorise the loops.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-trapping-math")
#endif

#include "engine/envelope_shape.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace morlane
{
namespace
{
// Every float at or above 2^23 is a whole number.
constexpr float kLargestFractional = 8388608.0f;

float finiteOrZero(float value) noexcept
{
    return std::isfinite(value) ? value : 0.0f;
}

inline float power(float y, float exponent) noexcept
{
    // log2(y) = k + log2(m) with m in [sqrt(1/2), sqrt(2)), from the float's bits.
    const float yy = std::max(y, std::numeric_limits<float>::min());
    const auto bits = std::bit_cast<std::int32_t>(yy);
    const std::int32_t k = (bits - 0x3f3504f3) >> 23;
    const float m = std::bit_cast<float>(bits - static_cast<std::int32_t>(static_cast<std::uint32_t>(k) << 23));
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    // 2 atanh(t) / ln 2
    const float log2m =
        t * (2.88539008f + t2 * (0.961796694f + t2 * (0.577078016f + t2 * (0.412198583f + t2 * 0.320598898f))));
    float z = exponent * (static_cast<float>(k) + log2m);

    // 2^z = 2^n x 2^r with n whole and r in [-1/2, 1/2]; below 2^-126 the result is 0.
    const bool underflow = z < -126.0f;
    z = std::max(z, -126.0f);
    const auto n = static_cast<std::int32_t>(z - 0.5f);
    const float r = z - static_cast<float>(n);
    const float p =
        1.0f + r * (0.693147182f +
                    r * (0.240226507f +
                         r * (0.0555041087f + r * (0.00961812911f + r * (0.00133335581f + r * 0.000154035304f)))));
    const float scale = std::bit_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(n + 127) << 23));
    return (underflow || !(y > 0.0f)) ? 0.0f : p * scale;
}

bool curved(StepType type) noexcept
{
    return type == StepType::ramp || type == StepType::steep || type == StepType::soft || type == StepType::triangle;
}

// The steep and soft shapes are powers of the ramp; their power and the curve's are taken as one.
float ownPower(StepType type) noexcept
{
    if (type == StepType::steep)
        return 2.5f;
    if (type == StepType::soft)
        return 0.4f;
    return 1.0f;
}
} // namespace

StepLanes readStepLanes(float level, float polarity, float divisions, float type) noexcept
{
    StepLanes lanes;
    // Whatever a lane holds, no step plays louder than the window can set it.
    lanes.level = std::clamp(finiteOrZero(level), 0.0f, 1.0f);
    lanes.falling = std::trunc(finiteOrZero(polarity)) != 0.0f;
    lanes.repeats = std::trunc(finiteOrZero(divisions) + 1.0f);
    const float t = std::trunc(finiteOrZero(type));
    lanes.type = (t >= 0.0f && t <= 5.0f) ? static_cast<StepType>(static_cast<int>(t)) : StepType::other;
    return lanes;
}

float shapeExponent(float shape) noexcept
{
    if (shape < 0.0f)
        return 1.0f - 2.0f * shape;
    if (shape > 0.0f)
        return 1.0f / (1.0f + 2.0f * shape);
    return 1.0f;
}

float gateWidth(float shape) noexcept
{
    return 0.5f + 0.35f * shape;
}

float shapePower(float y, float exponent) noexcept
{
    return power(y, exponent);
}

namespace
{
// x for every sample of the run, into out.
void renderRepeatPhase(float repeats, const float* progress, float* out, int n) noexcept
{
    if (!(repeats > 0.0f))
    {
        // repeats x progress is never positive: its fractional part clamps to 0.
        std::fill(out, out + n, 0.0f);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float kp = std::min(repeats * progress[i], kLargestFractional);
        out[i] = kp - static_cast<float>(static_cast<int>(kp));
    }
}

template <bool falling> void renderBase(StepType type, const float* shape, bool shapeConstant, float* y, int n) noexcept
{
    switch (type)
    {
    case StepType::triangle:
        for (int i = 0; i < n; ++i)
        {
            const float x = y[i];
            if constexpr (falling)
                y[i] = x < 0.5f ? 2.0f * x : 2.0f * (1.0f - x);
            else
                y[i] = x < 0.5f ? 1.0f - 2.0f * x : 2.0f * x - 1.0f;
        }
        break;
    case StepType::gate:
        if (shapeConstant)
        {
            const float w = gateWidth(shape[0]);
            for (int i = 0; i < n; ++i)
                y[i] = (y[i] < w) == falling ? 1.0f : 0.0f;
        }
        else
        {
            for (int i = 0; i < n; ++i)
                y[i] = (y[i] < gateWidth(shape[i])) == falling ? 1.0f : 0.0f;
        }
        break;
    case StepType::ramp:
    case StepType::steep:
    case StepType::soft:
    case StepType::other:
        if constexpr (falling)
            for (int i = 0; i < n; ++i)
                y[i] = 1.0f - y[i];
        break;
    case StepType::flat:
        break;
    }
}

// y raised to the curve's exponent times the shape's own power.
void renderCurve(float own, const float* shape, bool shapeConstant, float* y, int n) noexcept
{
    if (shapeConstant)
    {
        const float e = shapeExponent(shape[0]) * own;
        if (e == 1.0f)
            return;
        for (int i = 0; i < n; ++i)
            y[i] = power(y[i], e);
        return;
    }
    for (int i = 0; i < n; ++i)
        y[i] = power(y[i], shapeExponent(shape[i]) * own);
}
} // namespace

bool renderStepRun(const StepLanes& lanes, const float* progress, const float* shape, bool shapeConstant, float* raw,
                   int n) noexcept
{
    if (lanes.type == StepType::flat)
    {
        std::fill(raw, raw + n, lanes.level);
        return true;
    }

    renderRepeatPhase(lanes.repeats, progress, raw, n);
    if (lanes.falling)
        renderBase<true>(lanes.type, shape, shapeConstant, raw, n);
    else
        renderBase<false>(lanes.type, shape, shapeConstant, raw, n);

    if (curved(lanes.type))
        renderCurve(ownPower(lanes.type), shape, shapeConstant, raw, n);

    const float level = lanes.level;
    for (int i = 0; i < n; ++i)
        raw[i] *= level;
    return false;
}
} // namespace morlane
