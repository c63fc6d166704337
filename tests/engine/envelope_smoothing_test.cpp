#include "engine/lag_filter.h"
#include "engine/parameter_smoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using morlane::LagFilter;
using morlane::ParameterSmoother;

TEST(ParameterSmoother, GlidesOverAbout50MsAndStartsAtItsTargetWhenFresh)
{
    ParameterSmoother smoother;
    smoother.setSampleRate(48000.0f);
    EXPECT_NEAR(smoother.getCoefficient(), 0.000417f, 0.000001f);

    std::vector<float> out(4800);
    EXPECT_TRUE(smoother.process(0.0f, out.data(), 4800));
    EXPECT_EQ(out[0], 0.0f);

    // Towards 1: about 63 % after one time constant of ~50 ms (2400 samples).
    EXPECT_FALSE(smoother.process(1.0f, out.data(), 4800));
    EXPECT_NEAR(out[0], 0.000417f, 1e-6f);
    EXPECT_NEAR(out[2399], 1.0f - std::exp(-1.0f), 0.01f);
    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_GT(out[i], out[i - 1]);

    // After reset the next block starts at its target.
    smoother.reset();
    EXPECT_TRUE(smoother.process(-3.0f, out.data(), 10));
    EXPECT_EQ(out[0], -3.0f);
    EXPECT_EQ(smoother.getCurrent(), -3.0f);
}

TEST(ParameterSmoother, AGlideThatHasRoundedAwayReportsItselfConstant)
{
    ParameterSmoother smoother;
    smoother.setSampleRate(48000.0f);
    std::vector<float> out(48000);
    smoother.process(0.3f, out.data(), 1);
    smoother.process(0.001f, out.data(), 48000);
    // Close enough that a step no longer changes the value: the rest of a block holds it.
    bool sawConstant = false;
    for (int block = 0; block < 20 && !sawConstant; ++block)
        sawConstant = smoother.process(0.001f, out.data(), 48000);
    EXPECT_TRUE(sawConstant);
    EXPECT_NEAR(out[0], 0.001f, 1e-6f);
}

TEST(LagFilter, CoefficientsFollowTheLag)
{
    EXPECT_NEAR(LagFilter::coefficientFor(1.0f / 48000.0f, 0.005f), 0.0207f, 0.0001f);
    // Each stage's time constant is about a fifth of the lag.
    for (float lag : {0.001f, 0.005f, 0.3f})
    {
        const float c = LagFilter::coefficientFor(1.0f / 48000.0f, lag);
        EXPECT_NEAR(-1.0f / std::log(1.0f - c) / 48000.0f, lag / 5.0f, lag * 0.01f) << lag;
    }
}

TEST(LagFilter, StepResponseOfTwoStages)
{
    LagFilter filter;
    filter.setSampleRate(48000.0f);
    const int n = 2400; // 50 ms
    std::vector<float> raw(n, 1.0f), lag(1, 0.005f), env(n);
    raw[0] = 0.0f; // primes at 0, then a unit step
    filter.process(raw.data(), lag.data(), true, false, env.data(), n);

    // Two identical one-pole stages: 1 - (1 + k c) (1 - c)^k after k samples of the step.
    const float c = LagFilter::coefficientFor(1.0f / 48000.0f, 0.005f);
    for (int k : {1, 10, 48, 240, 1000})
    {
        const float expected = 1.0f - (1.0f + static_cast<float>(k) * c) * std::pow(1.0f - c, static_cast<float>(k));
        EXPECT_NEAR(env[static_cast<size_t>(k)], expected, 1e-4f) << k;
    }
    // No overshoot, and no step larger than the coefficient.
    for (int i = 1; i < n; ++i)
    {
        ASSERT_LE(env[static_cast<size_t>(i)], 1.0f);
        ASSERT_LE(env[static_cast<size_t>(i)] - env[static_cast<size_t>(i - 1)], c);
    }
}

TEST(LagFilter, PrimesOnTheFirstValueOnlyAfterConstructionOrReset)
{
    LagFilter filter;
    filter.setSampleRate(48000.0f);
    std::vector<float> raw(16, 0.25f), lag(16, 0.001f), env(16);
    filter.process(raw.data(), lag.data(), false, false, env.data(), 0);
    EXPECT_FALSE(filter.isPrimed());
    filter.process(raw.data(), lag.data(), false, true, env.data(), 16);
    EXPECT_EQ(env[0], 0.25f);
    EXPECT_EQ(env[15], 0.25f);

    std::vector<float> one(16, 1.0f);
    filter.process(one.data(), lag.data(), true, true, env.data(), 16);
    EXPECT_GT(env[15], 0.25f);
    EXPECT_LT(env[15], 1.0f);

    filter.reset();
    filter.process(one.data(), lag.data(), true, true, env.data(), 16);
    EXPECT_EQ(env[0], 1.0f);
    EXPECT_EQ(filter.getStage1(), 1.0f);
}
} // namespace
