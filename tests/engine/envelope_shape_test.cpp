/*
 * Checks the engine's step envelope against a plain version written out here with library power
 * functions. A progress and a repeat count give a phase within one repetition, the shape formula
 * turns that phase into 0..1, and the level scales the result. Single-sample renderings are
 * compared at chosen points, and whole runs are compared with both a fixed and a gliding shape
 * control. The reading of raw lane values, the gate width, the curve exponent and the fast power
 * function are also tested on their own, so a failure in a rendering can be traced to its part.
 */
#include "engine/envelope_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using morlane::StepLanes;
using morlane::StepType;

// The shapes as formulas, power functions from the library.
float formula(StepType type, bool falling, float x, float shape)
{
    // A falling shape is the rising one mirrored in time, so ramp, steep and soft need only one
    // formula each. Triangle and gate work from x itself.
    const float u = falling ? 1.0f - x : x;
    float y = u;
    switch (type)
    {
    case StepType::steep:
        // This is u to the power 2.5: at u = 0.25 it gives 0.0625 * 0.5 = 0.03125.
        y = u * u * std::sqrt(u);
        break;
    case StepType::soft:
        y = std::pow(u, 0.4f);
        break;
    case StepType::triangle:
        // Falling goes 0, 1, 0 with its peak at the middle; rising is its complement and goes 1,
        // 0, 1.
        y = falling ? (x < 0.5f ? 2.0f * x : 2.0f * (1.0f - x)) : (x < 0.5f ? 1.0f - 2.0f * x : 2.0f * x - 1.0f);
        break;
    case StepType::gate:
        // The shape control moves the gate's edge instead of bending a curve, so this returns
        // before the exponent is applied.
        return falling ? (x < 0.5f + 0.35f * shape ? 1.0f : 0.0f) : (x < 0.5f + 0.35f * shape ? 0.0f : 1.0f);
    case StepType::flat:
        return 1.0f;
    case StepType::other:
        // An unrecognised type is a straight line that ignores the shape control, unlike ramp,
        // which goes on to the exponent below.
        return u;
    case StepType::ramp:
        break;
    }
    // The exponent runs from 3 at shape -1 through 1 at 0 to 1/3 at +1. The two branches are
    // reciprocal: -0.5 gives 2 and +0.5 gives 1/2.
    const float e = shape < 0 ? 1.0f - 2.0f * shape : (shape > 0 ? 1.0f / (1.0f + 2.0f * shape) : 1.0f);
    return std::pow(y, e);
}

// Where a step's progress falls inside its current repetition: the fractional part of
// repeats x progress, 0 where that is not a positive finite number.
float phaseOf(float repeats, float progress)
{
    const float kp = repeats * progress;
    // An infinite product has to be caught first, because infinity minus its own whole part is not
    // a number.
    if (!std::isfinite(kp))
        return 0.0f;
    // Truncation keeps the sign, so repeats -1 at progress 0.3 leaves -0.3, which the clamp turns
    // into phase 0.
    return std::clamp(kp - std::trunc(kp), 0.0f, 1.0f);
}

// What the envelope of a step with these lanes is at a progress, by the formulas.
float expectedEnvelope(const StepLanes& lanes, float progress, float shape)
{
    return lanes.level * formula(lanes.type, lanes.falling, phaseOf(lanes.repeats, progress), shape);
}

// The engine's rendering of one sample of a step.
float rendered(const StepLanes& lanes, float progress, float shape)
{
    float out = 0.0f;
    // The shape is flagged as constant, so a pointer to one value is enough. The returned
    // uniformity flag says nothing useful about a single sample and is dropped.
    morlane::renderStepRun(lanes, &progress, &shape, true, &out, 1);
    return out;
}

StepLanes once(StepType type, bool falling, float level = 1.0f)
{
    // With one repetition the phase equals the progress for every progress from 0 up to, but not
    // including, 1.
    return StepLanes{level, falling, 1.0f, type};
}

TEST(EnvelopeShape, EveryShapePolarityAndCurveFollowsItsFormula)
{
    const StepType types[] = {StepType::ramp, StepType::steep, StepType::soft, StepType::triangle,
                              StepType::gate, StepType::flat,  StepType::other};
    // Progress 1 is where the next repetition starts.
    const float xs[] = {0.0f, 0.1f, 0.25f, 0.4999f, 0.5f, 0.6f, 0.84f, 0.86f, 0.999f, 1.0f};
    // The points sit on both sides of the places where a shape switches: 0.4999 and 0.5 around the
    // triangle's turn and the middle gate edge, 0.84 and 0.86 around the widest gate's edge at
    // 0.85.
    for (StepType type : types)
        for (bool falling : {true, false})
            for (float shape : {-1.0f, -0.5f, 0.0f, 0.3f, 1.0f})
                for (float x : xs)
                {
                    const float expected = expectedEnvelope(once(type, falling), x, shape);
                    EXPECT_NEAR(rendered(once(type, falling), x, shape), expected, 1e-6f + 1e-6f * expected)
                        << "type " << static_cast<int>(type) << " falling " << falling << " shape " << shape << " x "
                        << x;
                }
    // Hand values: the curve's ends, 3 at -100 and 1/3 at +100.
    EXPECT_NEAR(rendered(once(StepType::ramp, false), 0.5f, -1.0f), 0.125f, 1e-7f);
    // The exponent is 1/3 here, and the cube root of 0.125 is 0.5.
    EXPECT_NEAR(rendered(once(StepType::ramp, false), 0.125f, 1.0f), 0.5f, 1e-6f);
    // Shape 0 means exponent 1, so the result must be exactly 2 * 0.25, with no tolerance for a
    // detour through a power function.
    EXPECT_NEAR(rendered(once(StepType::triangle, true), 0.25f, 0.0f), 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(morlane::shapeExponent(-1.0f), 3.0f);
    EXPECT_FLOAT_EQ(morlane::shapeExponent(1.0f), 1.0f / 3.0f);
    EXPECT_EQ(morlane::shapeExponent(0.0f), 1.0f);
}

TEST(EnvelopeShape, GateOpenWidthRunsFrom15To85Percent)
{
    struct Case
    {
        float shape, width;
    };
    for (const Case c : {Case{-1.0f, 0.15f}, Case{0.0f, 0.5f}, Case{1.0f, 0.85f}})
    {
        EXPECT_FLOAT_EQ(morlane::gateWidth(c.shape), c.width);
        // Samples 0.001 to either side pin down the edge. For a rising gate the width is the
        // closed part at the start, so 0.15 leaves it open for the remaining 0.85.
        EXPECT_EQ(rendered(once(StepType::gate, true), c.width - 0.001f, c.shape), 1.0f);
        EXPECT_EQ(rendered(once(StepType::gate, true), c.width + 0.001f, c.shape), 0.0f);
        EXPECT_EQ(rendered(once(StepType::gate, false), c.width - 0.001f, c.shape), 0.0f);
        EXPECT_EQ(rendered(once(StepType::gate, false), c.width + 0.001f, c.shape), 1.0f);
    }
}

TEST(EnvelopeShape, LanesAreReadByIntegerPartLevelsWithinZeroToOneAndNonFiniteValuesAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float level, polarity, divisions, type;
        StepLanes expected;
    };
    // Repeats are the whole part of divisions plus one, so 2.7 gives 3 and -2 gives -1. Polarity
    // is falling when its whole part is not zero, so 0.99 is rising. Infinity becomes 0 before the
    // level is limited, which is why an infinite level reads as 0 while 1e30 reads as 1.
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f, 5.0f, {1.0f, true, 1.0f, StepType::flat}},
        {0.5f, 0.0f, 3.0f, 4.0f, {0.5f, false, 4.0f, StepType::gate}},
        {0.5f, 0.99f, 2.7f, 3.9f, {0.5f, false, 3.0f, StepType::triangle}}, // fractions act as the whole below
        {2.0f, -1.0f, -2.0f, -0.5f, {1.0f, true, -1.0f, StepType::ramp}},   // out of range: as they are,
        {-5.0f, 1.0f, 0.0f, 5.0f, {0.0f, true, 1.0f, StepType::flat}},      // but the level within 0..1
        {1.0e30f, 1.0f, 0.0f, 5.0f, {1.0f, true, 1.0f, StepType::flat}},
        {0.3f, 1.0f, 0.0f, 6.0f, {0.3f, true, 1.0f, StepType::other}},
        {0.3f, 1.0f, 0.0f, -1.0f, {0.3f, true, 1.0f, StepType::other}},
        {0.3f, 1.0f, 1.0e30f, 1.0e30f, {0.3f, true, 1.0e30f, StepType::other}},
        {nan, nan, nan, nan, {0.0f, false, 1.0f, StepType::ramp}},
        {inf, -inf, inf, inf, {0.0f, false, 1.0f, StepType::ramp}},
    };
    for (const auto& c : cases)
    {
        const StepLanes lanes = morlane::readStepLanes(c.level, c.polarity, c.divisions, c.type);
        SCOPED_TRACE(testing::Message() << c.level << " " << c.polarity << " " << c.divisions << " " << c.type);
        EXPECT_EQ(lanes.level, c.expected.level);
        EXPECT_EQ(lanes.falling, c.expected.falling);
        EXPECT_EQ(lanes.repeats, c.expected.repeats);
        EXPECT_EQ(lanes.type, c.expected.type);
    }
}

TEST(EnvelopeShape, RepeatsDivideTheStepAndNonPositiveRepeatsHoldTheStart)
{
    // Divisions 3: four repetitions; the ramp starts again at each quarter of the step.
    const StepLanes lanes = morlane::readStepLanes(1.0f, 1.0f, 3.0f, 0.0f);
    EXPECT_FLOAT_EQ(rendered(lanes, 0.0f, 0.0f), 1.0f);
    // Progress 0.125 times 4 repeats is phase 0.5; at 0.25 the product is exactly 1, so the phase
    // is 0 again and the falling ramp is back at its top.
    EXPECT_FLOAT_EQ(rendered(lanes, 0.125f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(rendered(lanes, 0.25f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(rendered(lanes, 0.875f, 0.0f), 0.5f);
    // A rising ramp that stays at its start is silent throughout.
    for (float repeats : {0.0f, -1.0f, -7.0f})
        for (float progress : {0.0f, 0.3f, 0.99f})
            EXPECT_EQ(rendered(StepLanes{1.0f, false, repeats, StepType::ramp}, progress, 0.0f), 0.0f)
                << repeats << " " << progress;
    // A float this large has no fractional part, so the phase is 0 although the product is finite.
    EXPECT_EQ(rendered(StepLanes{1.0f, false, 1.0e30f, StepType::ramp}, 0.5f, 0.0f), 0.0f);
    EXPECT_EQ(rendered(StepLanes{1.0f, false, 4.0f, StepType::ramp}, std::numeric_limits<float>::infinity(), 0.0f),
              0.0f);
}

TEST(EnvelopeShape, FastPowerStaysWithinFloatErrorOfTheLibrary)
{
    float worstRelative = 0.0f;
    // The exponents cover the extremes the shapes can ask for: 0.4 / 3 is soft at shape +1, and
    // 7.5 is steep's 2.5 times 3 at shape -1.
    for (float e : {1.0f / 3.0f, 0.4f / 3.0f, 0.4f, 0.5f, 0.77f, 1.0f, 1.3f, 2.5f, 3.0f, 7.5f})
        for (int i = 0; i <= 20000; ++i)
        {
            const float y = static_cast<float>(i) / 20000.0f;
            const float expected = std::pow(y, e);
            const float actual = morlane::shapePower(y, e);
            ASSERT_NEAR(actual, expected, 1e-8f + 1e-6f * expected) << y << "^" << e;
            // Relative error is tracked only for results above 0.004; below that the absolute part
            // of the tolerance above matters more and more.
            if (expected > 0.004f)
                worstRelative = std::max(worstRelative, std::abs(actual - expected) / expected);
        }
    EXPECT_LT(worstRelative, 6e-7f);
    EXPECT_EQ(morlane::shapePower(0.0f, 0.4f), 0.0f);
    EXPECT_EQ(morlane::shapePower(1.0f, 3.0f), 1.0f);
    // The true result, 1e-90, is below the smallest float, so it must come out as 0.
    EXPECT_EQ(morlane::shapePower(1.0e-30f, 3.0f), 0.0f);
}

TEST(EnvelopeShape, RunsOfSamplesFollowTheFormulaForEveryLaneAndShapeControl)
{
    const int n = 257;
    std::vector<float> progress(n), gliding(n), out(n);
    for (int i = 0; i < n; ++i)
    {
        progress[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(n);
        // The glide passes through -1, exactly 0 at sample 128, and 1, so one run meets both
        // branches of the exponent and the point between them.
        gliding[static_cast<size_t>(i)] = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n - 1);
    }
    // With one repetition this is phase 0.7: progress past the end wraps into a further repetition
    // and does not stick at the end.
    progress[n - 1] = 1.7f; // beyond the end, as after a sudden tempo drop
    const float constantShapes[] = {-1.0f, -0.2f, 0.0f, 1.0f};
    for (float type : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 9.0f})
        for (float polarity : {0.0f, 1.0f})
            for (float divisions : {-2.0f, 0.0f, 3.0f, 1000.0f})
            {
                const StepLanes lanes = morlane::readStepLanes(0.8f, polarity, divisions, type);
                for (int variant = 0; variant < 5; ++variant)
                {
                    const bool constant = variant < 4;
                    // The fixed variants point at a single value, and the last has no element
                    // after it, so the engine may read only the first one when told the shape is
                    // constant.
                    const float* shape = constant ? &constantShapes[variant] : gliding.data();
                    const bool uniform = morlane::renderStepRun(lanes, progress.data(), shape, constant, out.data(), n);
                    bool allEqual = true;
                    for (int i = 0; i < n; ++i)
                    {
                        const float expected =
                            expectedEnvelope(lanes, progress[static_cast<size_t>(i)], constant ? *shape : shape[i]);
                        ASSERT_NEAR(out[static_cast<size_t>(i)], expected, 1e-6f + 1e-6f * expected)
                            << "type " << type << " polarity " << polarity << " divisions " << divisions << " variant "
                            << variant << " sample " << i;
                        allEqual = allEqual && out[static_cast<size_t>(i)] == out[0];
                    }
                    // The check goes one way: a run reported as uniform must hold one exact value,
                    // but a run of equal samples need not be reported.
                    if (uniform)
                    {
                        EXPECT_TRUE(allEqual);
                    }
                }
            }
}
} // namespace
