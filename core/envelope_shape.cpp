/*
 * Turns a step's stored lane values and the progress through the step into an envelope value. The
 * path is the same everywhere: phase within the current repeat, base shape, power curve, then
 * level. rawEnvelope walks it for one sample, renderStepRun for a run of samples in one buffer, so
 * a change to a shape or curve has to be made in both.
 */
#include "core/envelope_shape.h"

#include <algorithm>
#include <cmath>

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

// Gate uses the shape parameter as its width instead; flat and other ignore it.
bool curved(StepType type) noexcept
{
    return type == StepType::ramp || type == StepType::steep || type == StepType::soft || type == StepType::triangle;
}

// The shape before the curve; soft is left to the caller so that its power and the
// curve's can be taken as one.
float baseShape(StepType type, bool falling, float x, float width) noexcept
{
    const float u = falling ? 1.0f - x : x;
    switch (type)
    {
    case StepType::steep:
        // This is u to the power 2.5: 0.25 gives 0.0625 * 0.5 = 0.03125.
        return u * u * std::sqrt(u);
    case StepType::soft:
        return u;
    case StepType::triangle:
        // Falling peaks at 1 in the middle; rising starts and ends at 1 and touches 0 there. Both
        // are symmetric, so x serves instead of u.
        if (falling)
            return x < 0.5f ? 2.0f * x : 2.0f * (1.0f - x);
        return x < 0.5f ? 1.0f - 2.0f * x : 2.0f * x - 1.0f;
    case StepType::gate:
        // Falling is open before the width, rising from it on: at x 0.25 and width 0.5 they give 1
        // and 0.
        return (x < width) == falling ? 1.0f : 0.0f;
    case StepType::flat:
        return 1.0f;
    case StepType::ramp:
    case StepType::other:
        break;
    }
    return u;
}
} // namespace

StepLanes readStepLanes(float level, float polarity, float divisions, float type) noexcept
{
    StepLanes lanes;
    lanes.level = finiteOrZero(level);
    lanes.falling = std::trunc(finiteOrZero(polarity)) != 0.0f;
    // The lane stores repeats less one: 3 gives 4 repeats. Values below 0 give zero or fewer,
    // which holds the phase at 0.
    lanes.repeats = std::trunc(finiteOrZero(divisions) + 1.0f);
    const float t = std::trunc(finiteOrZero(type));
    // The range is checked before the cast, so a stored value outside 0 to 5 becomes other, an
    // uncurved ramp.
    lanes.type = (t >= 0.0f && t <= 5.0f) ? static_cast<StepType>(static_cast<int>(t)) : StepType::other;
    return lanes;
}

float shapeExponent(float shape) noexcept
{
    // The two branches are reciprocal and meet at 1: shape -1 gives 3, shape 1 gives 1/3.
    if (shape < 0.0f)
        return 1.0f - 2.0f * shape;
    if (shape > 0.0f)
        return 1.0f / (1.0f + 2.0f * shape);
    return 1.0f;
}

float gateWidth(float shape) noexcept
{
    // Shapes -1, 0 and 1 give widths 0.15, 0.5 and 0.85.
    return 0.5f + 0.35f * shape;
}

float repeatPhase(float repeats, float progress) noexcept
{
    const float kp = repeats * progress;
    if (!std::isfinite(kp))
        return 0.0f;
    // 4 repeats at progress 0.3 give 1.2, so phase 0.2. At progress 1 the phase is back at 0; the
    // clamp catches negative products.
    return std::clamp(kp - std::trunc(kp), 0.0f, 1.0f);
}

float stepShape(StepType type, bool falling, float x, float shape) noexcept
{
    float y = baseShape(type, falling, x, gateWidth(shape));
    if (type == StepType::soft)
        y = std::pow(y, 0.4f);
    if (curved(type))
    {
        const float e = shapeExponent(shape);
        if (e != 1.0f)
            y = std::pow(y, e);
    }
    return y;
}

float rawEnvelope(const StepLanes& lanes, float progress, float shape) noexcept
{
    return lanes.level * stepShape(lanes.type, lanes.falling, repeatPhase(lanes.repeats, progress), shape);
}

namespace
{
// x for every sample of the run, into out.
void renderRepeatPhase(float repeats, const float* progress, float* out, int n) noexcept
{
    // Written as a negation so that NaN takes this branch too.
    if (!(repeats > 0.0f))
    {
        // repeats x progress is never positive: its fractional part clamps to 0.
        std::fill(out, out + n, 0.0f);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        // The cap keeps the int cast in range and leaves a fraction of 0, as repeatPhase gives for
        // an infinite product. Progress must not be negative, as nothing clamps it here.
        const float kp = std::min(repeats * progress[i], kLargestFractional);
        out[i] = kp - static_cast<float>(static_cast<int>(kp));
    }
}

// On entry y holds the phases, on return the uncurved shape. Polarity is a template argument, so
// the loops don't test it per sample.
template <bool falling> void renderBase(StepType type, const float* shape, bool shapeConstant, float* y, int n) noexcept
{
    switch (type)
    {
    case StepType::steep:
        for (int i = 0; i < n; ++i)
        {
            const float u = falling ? 1.0f - y[i] : y[i];
            y[i] = u * u * std::sqrt(u);
        }
        break;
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
    case StepType::soft:
    case StepType::other:
        // A rising phase is already the shape, so only falling needs work.
        if constexpr (falling)
            for (int i = 0; i < n; ++i)
                y[i] = 1.0f - y[i];
        break;
    case StepType::flat:
        break;
    }
}

// y raised to the curve's exponent (times extra, which folds the soft shape's own power in).
void renderCurve(float extra, const float* shape, bool shapeConstant, float* y, int n) noexcept
{
    if (shapeConstant)
    {
        // Powers multiply: soft at shape -1 takes 0.4 * 3 = 1.2 in one pow call, where stepShape
        // makes two.
        const float e = shapeExponent(shape[0]) * extra;
        if (e == 1.0f)
            return;
        for (int i = 0; i < n; ++i)
            y[i] = std::pow(y[i], e);
        return;
    }
    for (int i = 0; i < n; ++i)
        y[i] = std::pow(y[i], shapeExponent(shape[i]) * extra);
}
} // namespace

// Returns true if the whole run is one constant value. With shapeConstant set, only shape[0] is
// read. The shape array must not overlap raw, which is overwritten before shape is read.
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
        renderCurve(lanes.type == StepType::soft ? 0.4f : 1.0f, shape, shapeConstant, raw, n);

    // Level comes after the curve, or it would be raised to the power too: 0.5 at exponent 3 would
    // become 0.125.
    const float level = lanes.level;
    for (int i = 0; i < n; ++i)
        raw[i] *= level;
    return false;
}
} // namespace morlane
