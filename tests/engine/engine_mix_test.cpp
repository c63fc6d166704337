#include "engine_test_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using morlane::test::blocksOf;
using morlane::test::EngineRig;

float tone(int channel, std::int64_t t)
{
    return std::sin(0.0123f * static_cast<float>(t) + static_cast<float>(channel)) * 0.8f;
}

float dc(int, std::int64_t)
{
    return 1.0f;
}

// Every step a different shape, repeat count and polarity.
void busyPattern(EngineRig& rig, int pattern = 0)
{
    for (int s = 0; s < morlane::kMaxSteps; ++s)
        rig.setStep(pattern, s, 0.2f + 0.8f * static_cast<float>(s % 5) / 4.0f, static_cast<float>(s % 2),
                    static_cast<float>(s % 4), static_cast<float>(s % 6));
}

TEST(EngineMix, FreshInstancePassesItsInputBitExactlyFromTheFirstSample)
{
    EngineRig rig;
    const auto out = rig.run({1, 511, 512, 3000}, tone);
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < out[0].size(); ++i)
            ASSERT_EQ(out[static_cast<size_t>(c)][i], tone(c, static_cast<std::int64_t>(i))) << c << " " << i;
}

TEST(EngineMix, DepthZeroIsDryForAnyPatternAndDepth200DoublesTheDefault)
{
    EngineRig dry;
    busyPattern(dry);
    dry.set(morlane::kParameter_EnvelopeDepth, 0.0f);
    dry.set(morlane::kParameter_EnvelopeShape, 70.0f);
    const auto a = dry.run(blocksOf(512, 48000), tone);
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < a[0].size(); ++i)
            ASSERT_EQ(a[static_cast<size_t>(c)][i], tone(c, static_cast<std::int64_t>(i)));

    EngineRig doubled;
    doubled.set(morlane::kParameter_EnvelopeDepth, 200.0f);
    const auto b = doubled.run(blocksOf(512, 4800), tone);
    for (size_t i = 0; i < b[0].size(); ++i)
        ASSERT_EQ(b[1][i], 2.0f * tone(1, static_cast<std::int64_t>(i)));
}

TEST(EngineMix, MonoInputGivesTheSameSignalOnBothOutputs)
{
    EngineRig rig;
    rig.inputs = 1; // a mono input bus and a stereo output bus
    busyPattern(rig);
    // Channel 1 carries garbage on the way in: a mono host leaves it undefined.
    const auto out = rig.run(blocksOf(512, 24000), [](int c, std::int64_t t) { return c == 0 ? tone(0, t) : 9.0f; });
    EXPECT_EQ(out[0], out[1]);
    float loudest = 0.0f;
    for (float v : out[0])
        loudest = std::max(loudest, std::abs(v));
    EXPECT_GT(loudest, 0.1f);
}

TEST(EngineMix, SilentStepIsSoftenedByTheLag)
{
    // Step 1 silent (level 0, flat): at 1/16, 120 bpm it covers samples 6000..11999.
    EngineRig rig;
    rig.setStep(0, 1, 0.0f, 1.0f, 0.0f, 5.0f);
    const auto out = rig.run(blocksOf(512, 18000), dc);
    EXPECT_EQ(out[0][5999], 1.0f);
    EXPECT_GT(out[0][6010], 0.5f);        // the edge is not sharp...
    EXPECT_LT(out[0][6000 + 480], 1e-3f); // ...but is down within 10 ms at a 5 ms lag
    EXPECT_LT(out[0][11999], 1e-6f);
    EXPECT_GT(out[0][12000 + 480], 0.999f);
}

TEST(EngineMix, NoClicksFromGatesOrParameterJumps)
{
    EngineRig rig;
    for (int s = 0; s < morlane::kMaxSteps; ++s)
        rig.setStep(0, s, 1.0f, static_cast<float>(s % 2), static_cast<float>(s % 4), 4.0f);
    rig.set(morlane::kParameter_SequencerRateD, 32.0f);
    std::vector<std::vector<float>> out;
    std::int64_t time = 0;
    std::mt19937 random(7);
    for (int b = 0; b < 400; ++b)
    {
        if (b % 25 == 0)
        {
            // Jumps of every smoothed parameter, at the extremes of their ranges.
            rig.set(morlane::kParameter_EnvelopeDepth, (b / 25) % 2 ? 200.0f : 0.0f);
            rig.set(morlane::kParameter_EnvelopeShape, (b / 25) % 3 ? 100.0f : -100.0f);
            rig.set(morlane::kParameter_EnvelopeLag, (b / 25) % 2 ? 5.0f : 300.0f);
        }
        rig.block(512, time, dc, out);
        time += 512;
    }
    // With a unit input each lag stage moves by at most its coefficient per sample (at the
    // shortest lag reached, 5 ms) times the largest gain, 2; depth glides add their own slope.
    const float lagStep = morlane::LagFilter::coefficientFor(1.0f / 48000.0f, 0.005f);
    const float depthStep = 2.0f * morlane::ParameterSmoother::coefficientFor(48000.0f) * 2.0f;
    const float bound = 2.0f * lagStep + depthStep;
    float largest = 0.0f;
    for (size_t i = 1; i < out[0].size(); ++i)
        largest = std::max(largest, std::abs(out[0][i] - out[0][i - 1]));
    EXPECT_LT(largest, bound);
    EXPECT_GT(largest, 0.25f * lagStep); // the gates did open and close
}

TEST(EngineMix, OutputDoesNotDependOnTheBlockPartition)
{
    auto render = [](const std::vector<int>& sizes, int prepared)
    {
        EngineRig rig(48000.0, prepared);
        busyPattern(rig);
        rig.set(morlane::kParameter_SequencerSwing, 63.0f);
        rig.set(morlane::kParameter_EnvelopeShape, -40.0f);
        rig.set(morlane::kParameter_EnvelopeLag, 2.0f);
        rig.bpm = 131.0;
        return rig.run(sizes, tone);
    };
    const int total = 60000;
    const auto reference = render(blocksOf(512, total), 512);
    std::mt19937 random(3);
    std::vector<int> randomSizes;
    for (int done = 0; done < total;)
    {
        const int n = std::min(total - done, static_cast<int>(random() % 1500) + 1);
        randomSizes.push_back(n);
        done += n;
    }
    struct Case
    {
        const char* name;
        std::vector<int> sizes;
        int prepared;
    };
    const Case cases[] = {{"1", blocksOf(1, total), 1},
                          {"7", blocksOf(7, total), 512},
                          {"64", blocksOf(64, total), 64},
                          {"4096", blocksOf(4096, total), 4096},
                          {"random", randomSizes, 1500},
                          // Longer than announced: processed in slices of the prepared size.
                          {"4096 prepared 64", blocksOf(4096, total), 64},
                          {"random prepared 100", randomSizes, 100}};
    for (const auto& c : cases)
    {
        const auto out = render(c.sizes, c.prepared);
        EXPECT_EQ(out, reference) << c.name;
    }
}
} // namespace
