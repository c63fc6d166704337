// The shape loops select between values per sample. Nothing here relies on floating-point
// exceptions, so GCC may compute both sides of a selection and vectorise the loops.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-trapping-math")
#endif
// The vector helpers are always inlined (see float_lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

#include "engine/envelope_shape.h"

#include "engine/cpu_features.h"
#include "engine/float_lanes.h"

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

// std::max written out as a selection of values: through its references GCC
// does not vectorise the loops it takes part in.
inline float larger(float a, float b) noexcept
{
    return a < b ? b : a;
}

inline float power(float y, float exponent) noexcept
{
    // log2(y) = k + log2(m) with m in [sqrt(1/2), sqrt(2)), from the float's bits.
    const float yy = larger(y, std::numeric_limits<float>::min());
    const auto bits = std::bit_cast<std::int32_t>(yy);
    const std::int32_t k = (bits - 0x3f3504f3) >> 23;
    const float m = std::bit_cast<float>(bits - static_cast<std::int32_t>(static_cast<std::uint32_t>(k) << 23));
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    // 2 atanh(t) / ln 2
    const float log2m =
        t * (2.88539008f + t2 * (0.961796694f + t2 * (0.577078016f + t2 * (0.412198583f + t2 * 0.320598898f))));
    const float z = exponent * (static_cast<float>(k) + log2m);

    // 2^z = 2^n x 2^r with n whole and r in [-1/2, 1/2]; below 2^-126 the result is 0.
    const float zz = larger(z, -126.0f);
    const auto n = static_cast<std::int32_t>(zz - 0.5f);
    const float r = zz - static_cast<float>(n);
    const float p =
        1.0f + r * (0.693147182f +
                    r * (0.240226507f +
                         r * (0.0555041087f + r * (0.00961812911f + r * (0.00133335581f + r * 0.000154035304f)))));
    const float scale = std::bit_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(n + 127) << 23));
    // Tests combined without short-circuits: branches between them would leave
    // a choice of truth values that GCC cannot vectorise.
    const bool zero = (z < -126.0f) | !(y > 0.0f);
    return zero ? 0.0f : p * scale;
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
// How a step shape is built before the curve: from x, from the falling or
// rising ramp (the ramp, the steep and the soft curve, and unknown types), the
// triangle, or the gate.
enum class Base
{
    linear,
    triangle,
    gate
};

Base baseOf(StepType type) noexcept
{
    if (type == StepType::triangle)
        return Base::triangle;
    if (type == StepType::gate)
        return Base::gate;
    return Base::linear;
}

using lanes::broadcast;
using lanes::IntsOf;
using lanes::select;

// power() on a vector: the same operations lane by lane.
template <typename F> [[gnu::always_inline]] inline F powerOf(F y, F exponent) noexcept
{
    const F yy = lanes::larger(y, broadcast<F>(std::numeric_limits<float>::min()));
    const IntsOf<F> yBits = lanes::bits(yy);
    const IntsOf<F> k = (yBits - 0x3f3504f3) >> 23;
    const F m = lanes::fromBits<F>(yBits - (k << 23));
    const F t = (m - 1.0f) / (m + 1.0f);
    const F t2 = t * t;
    const F log2m =
        t * (2.88539008f + t2 * (0.961796694f + t2 * (0.577078016f + t2 * (0.412198583f + t2 * 0.320598898f))));
    const F z = exponent * (lanes::toFloat<F>(k) + log2m);
    const F zz = lanes::larger(z, broadcast<F>(-126.0f));
    const IntsOf<F> n = lanes::truncateToInt(zz - 0.5f);
    const F r = zz - lanes::toFloat<F>(n);
    const F p =
        1.0f + r * (0.693147182f +
                    r * (0.240226507f +
                         r * (0.0555041087f + r * (0.00961812911f + r * (0.00133335581f + r * 0.000154035304f)))));
    const F scale = lanes::fromBits<F>((n + 127) << 23);
    const IntsOf<F> zero = (z < broadcast<F>(-126.0f)) | ~(y > broadcast<F>(0.0f));
    return select<F>(zero, F{}, p * scale);
}

template <typename F> [[gnu::always_inline]] inline F shapeExponentOf(F shape) noexcept
{
    const F rising = 1.0f - 2.0f * shape;
    const F falling = 1.0f / (1.0f + 2.0f * shape);
    return select<F>(shape < broadcast<F>(0.0f), rising,
                     select<F>(shape > broadcast<F>(0.0f), falling, broadcast<F>(1.0f)));
}

// A run in one pass, a vector of samples at a time: x from the progress (the
// fractional part of repeats x progress; repeats of 0 or less give x = 0
// throughout), the shape built from x, the curve when there is one (y raised to
// e, or per sample to the shape's own power times the exponent of the sample's
// shape control), and the level.
template <typename F, Base base, bool falling, bool shapeConstant, bool curve>
[[gnu::always_inline]] inline void renderRun(float repeats, float level, float own, float e, float width,
                                             const float* progress, const float* shape, float* raw, int n) noexcept
{
    const F largest = broadcast<F>(kLargestFractional);
    const F times = broadcast<F>(repeats);
    const F one = broadcast<F>(1.0f);
    const F none = broadcast<F>(0.0f);
    lanes::forEachVector<F>(
        n, [&](int i, int count) __attribute__((always_inline)) {
            const F kp = lanes::smaller(times * lanes::loadSome<F>(progress + i, count), largest);
            const F x = kp - lanes::toFloat<F>(lanes::truncateToInt(kp));
            F y;
            if constexpr (base == Base::triangle)
            {
                if constexpr (falling)
                    y = select<F>(x < broadcast<F>(0.5f), 2.0f * x, 2.0f * (1.0f - x));
                else
                    y = select<F>(x < broadcast<F>(0.5f), 1.0f - 2.0f * x, 2.0f * x - 1.0f);
            }
            else if constexpr (base == Base::gate)
            {
                const F w = shapeConstant ? broadcast<F>(width) : 0.5f + 0.35f * lanes::loadSome<F>(shape + i, count);
                y = falling ? select<F>(x < w, one, none) : select<F>(x < w, none, one);
            }
            else
            {
                y = falling ? 1.0f - x : x;
            }
            if constexpr (curve)
                y = powerOf(y, shapeConstant ? broadcast<F>(e)
                                             : shapeExponentOf(lanes::loadSome<F>(shape + i, count)) * own);
            lanes::storeSome(raw + i, y * level, count);
        });
}

template <typename F, Base base, bool falling>
[[gnu::always_inline]] inline void renderRun(bool shapeConstant, bool curve, float repeats, float level, float own,
                                             float e, float width, const float* progress, const float* shape,
                                             float* raw, int n) noexcept
{
    if (shapeConstant)
    {
        if (curve)
            renderRun<F, base, falling, true, true>(repeats, level, own, e, width, progress, shape, raw, n);
        else
            renderRun<F, base, falling, true, false>(repeats, level, own, e, width, progress, shape, raw, n);
    }
    else
    {
        if (curve)
            renderRun<F, base, falling, false, true>(repeats, level, own, e, width, progress, shape, raw, n);
        else
            renderRun<F, base, falling, false, false>(repeats, level, own, e, width, progress, shape, raw, n);
    }
}

template <typename F, Base base>
[[gnu::always_inline]] inline void renderRun(bool falling, bool shapeConstant, bool curve, float repeats, float level,
                                             float own, float e, float width, const float* progress, const float* shape,
                                             float* raw, int n) noexcept
{
    if (falling)
        renderRun<F, base, true>(shapeConstant, curve, repeats, level, own, e, width, progress, shape, raw, n);
    else
        renderRun<F, base, false>(shapeConstant, curve, repeats, level, own, e, width, progress, shape, raw, n);
}
} // namespace

namespace
{
template <typename F>
[[gnu::always_inline]] inline bool renderStepRunWith(const StepLanes& lanes, const float* progress, const float* shape,
                                                     bool shapeConstant, float* raw, int n) noexcept
{
    if (lanes.type == StepType::flat)
    {
        std::fill(raw, raw + n, lanes.level);
        return true;
    }

    // With repeats of 0 or less, repeats x progress is never positive: x is 0 throughout.
    const float repeats = lanes.repeats > 0.0f ? lanes.repeats : 0.0f;
    const float own = ownPower(lanes.type);
    const float e = shapeExponent(shape[0]) * own;
    // A constant shape control whose exponent is 1 leaves the shape as it is.
    const bool curve = curved(lanes.type) && !(shapeConstant && e == 1.0f);
    const float width = gateWidth(shape[0]);
    switch (baseOf(lanes.type))
    {
    case Base::triangle:
        renderRun<F, Base::triangle>(lanes.falling, shapeConstant, curve, repeats, lanes.level, own, e, width, progress,
                                     shape, raw, n);
        break;
    case Base::gate:
        renderRun<F, Base::gate>(lanes.falling, shapeConstant, false, repeats, lanes.level, own, e, width, progress,
                                 shape, raw, n);
        break;
    case Base::linear:
        renderRun<F, Base::linear>(lanes.falling, shapeConstant, curve, repeats, lanes.level, own, e, width, progress,
                                   shape, raw, n);
        break;
    }
    return false;
}

bool renderStepRunPlain(const StepLanes& lanes, const float* progress, const float* shape, bool shapeConstant,
                        float* raw, int n) noexcept
{
    return renderStepRunWith<morlane::lanes::Float4>(lanes, progress, shape, shapeConstant, raw, n);
}

PULSANE_TARGET_AVX2 bool renderStepRunAvx2(const StepLanes& lanes, const float* progress, const float* shape,
                                           bool shapeConstant, float* raw, int n) noexcept
{
    return renderStepRunWith<morlane::lanes::Float8>(lanes, progress, shape, shapeConstant, raw, n);
}
} // namespace

bool renderStepRun(const StepLanes& lanes, const float* progress, const float* shape, bool shapeConstant, float* raw,
                   int n) noexcept
{
    if (engineRunsAvx2())
        return renderStepRunAvx2(lanes, progress, shape, shapeConstant, raw, n);
    return renderStepRunPlain(lanes, progress, shape, shapeConstant, raw, n);
}
} // namespace morlane
