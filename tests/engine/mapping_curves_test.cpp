/*
 * Tests four pairs of curves that turn a 0..1 proportion into a value between a start and an end,
 * and back again. A table checks both directions against hand-computed points, then every pair
 * goes through the same out-of-range inputs and a fine sweep of round trips. Holding the functions
 * as pointers lets one test body serve all four.
 */
#include "engine/mapping_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Curve = float (*)(float, float, float);

// Map and unmap share one signature but differ in the third argument: a proportion for map, a
// value for unmap.
struct CurvePair
{
    const char* name;
    Curve map;
    Curve unmap;
};

struct CurveCase
{
    CurvePair pair;
    float start, end;
    float proportion; // map(proportion) == value
    float value;
};

const CurvePair linear{"linear", morlane::morlaneLinearMapFunction, morlane::morlaneLinearUnMapFunction};
const CurvePair quadratic{"quadratic", morlane::morlaneQuadraticMapFunction, morlane::morlaneQuadraticUnMapFunction};
const CurvePair bipolar{"bipolar", morlane::morlaneBipolarQuadraticMapFunction,
                        morlane::morlaneBipolarQuadraticUnMapFunction};
const CurvePair cubic{"cubic", morlane::morlaneCubicMapFunction, morlane::morlaneCubicUnMapFunction};

class MappingCurves : public testing::TestWithParam<CurveCase>
{
};

TEST_P(MappingCurves, MapAndUnmapAgree)
{
    const auto& c = GetParam();
    // Each row is used in both directions, so its proportion must be the only one that gives its
    // value.
    EXPECT_NEAR(c.pair.map(c.start, c.end, c.proportion), c.value, 1e-4f) << c.pair.name;
    EXPECT_NEAR(c.pair.unmap(c.start, c.end, c.value), c.proportion, 1e-4f) << c.pair.name;
}

// Quadratic over 0..200 at 0.5 is 200 * 0.25 = 50. Bipolar squares the distance from the centre,
// so 0.75 is halfway up the upper side and gives 100 * 0.25 = 25. Cubic over 1..300 at 0.5 is 1 +
// 299 * 0.125 = 38.375.
INSTANTIATE_TEST_SUITE_P(Table, MappingCurves,
                         testing::Values(
                             // ends and midpoints
                             CurveCase{linear, 20, 80, 0.0f, 20}, CurveCase{linear, 20, 80, 0.5f, 50},
                             CurveCase{linear, 20, 80, 1.0f, 80}, CurveCase{quadratic, 0, 200, 0.5f, 50},
                             CurveCase{quadratic, 0, 200, 1.0f, 200}, CurveCase{bipolar, -100, 100, 0.75f, 25},
                             CurveCase{bipolar, -100, 100, 0.25f, -25}, CurveCase{bipolar, -100, 100, 0.5f, 0},
                             CurveCase{bipolar, -100, 100, 0.0f, -100}, CurveCase{bipolar, -100, 100, 1.0f, 100},
                             CurveCase{cubic, 1, 300, 0.5f, 38.375f}, CurveCase{cubic, 1, 300, 0.0f, 1},
                             CurveCase{cubic, 1, 300, 1.0f, 300}, CurveCase{cubic, 1, 300, 0.2373903f, 5}));

TEST(MappingCurvesEdges, OutOfRangeInputsLandOnTheEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const CurvePair& pair : {linear, quadratic, bipolar, cubic})
    {
        SCOPED_TRACE(pair.name);
        EXPECT_EQ(pair.unmap(1, 300, 0.5f), 0.0f);
        EXPECT_EQ(pair.unmap(1, 300, -1e30f), 0.0f);
        // A value that is not a number lands on the start in both directions; it must not pass
        // through to the caller.
        EXPECT_EQ(pair.unmap(1, 300, nan), 0.0f);
        EXPECT_EQ(pair.unmap(1, 300, 301.0f), 1.0f);
        EXPECT_EQ(pair.unmap(1, 300, std::numeric_limits<float>::infinity()), 1.0f);
        EXPECT_EQ(pair.map(1, 300, 1.5f), 300.0f);
        EXPECT_EQ(pair.map(1, 300, -0.5f), 1.0f);
        EXPECT_EQ(pair.map(1, 300, nan), 1.0f);
    }
    EXPECT_NEAR(morlane::morlaneCubicUnMapFunction(1, 300, 5), 0.2374f, 5e-5f);
}

TEST(MappingCurvesEdges, RoundTripAcrossTheWholeTravel)
{
    for (const CurvePair& pair : {linear, quadratic, bipolar, cubic})
        for (int i = 0; i <= 1000; ++i)
        {
            const float p = static_cast<float>(i) / 1000.0f;
            const float value = pair.map(-100, 100, p);
            // The tolerance is wide because the curves are flat in places: cubic at 0.001 rises
            // only 2e-7 above -100, less than the gap between floats there, so the proportion
            // cannot be recovered exactly.
            EXPECT_NEAR(pair.unmap(-100, 100, value), p, 2e-3f) << pair.name << " at " << p;
        }
}
} // namespace
