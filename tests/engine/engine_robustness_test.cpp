/*
 * Feeds the envelope engine unusable pattern lengths, transports, sample rates and step values,
 * and checks that its output stays finite and bounded and its step index in range. Each test
 * stores the values straight into the rig's atomics or play head, runs blocks through the engine,
 * then reads the samples and the published tempo or step. Sample positions rely on the rig's
 * defaults of 48 kHz and 120 bpm, where a step lasts 6000 samples: step 1 starts at 6000, step 3
 * at 18000. The rig's block helper appends to its output vector, so a test that indexes one block
 * clears the vector first.
 */
#include "engine/sequencer_rules.h"
#include "engine_test_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using morlane::test::blocksOf;
using morlane::test::EngineRig;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The two channels run one radian apart, so they carry different signals.
float tone(int channel, std::int64_t t)
{
    return std::sin(0.02f * static_cast<float>(t) + static_cast<float>(channel));
}

bool allFinite(const std::vector<std::vector<float>>& out)
{
    for (const auto& channel : out)
        for (float v : channel)
            if (!std::isfinite(v))
                return false;
    return true;
}

// A length is cut to a whole number and held to 1..32: 3.9 gives 3, 0.5 gives 1, 33 gives 32. NaN
// counts as the full 32 steps, not as the minimum.
TEST(EngineRobustness, PatternLengthOutsideItsRangeNeverReachesTheClock)
{
    struct Case
    {
        float stored;
        int expected;
    };
    for (const Case c : {Case{0.0f, 1}, Case{-3.0f, 1}, Case{0.5f, 1}, Case{3.9f, 3}, Case{33.0f, 32}, Case{1e9f, 32},
                         Case{kInf, 32}, Case{-kInf, 1}, Case{kNaN, 32}})
    {
        EXPECT_EQ(morlane::patternStepCount(c.stored), c.expected) << c.stored;
        EngineRig rig;
        rig.sequencerData.patternLength[0].store(c.stored);
        rig.place(0);
        // Must follow place(), which writes position 0. At a sixteenth (0.25 quarter notes) per
        // step, -7.3 is step position -29.2, which has to wrap to an index from 0 up to the
        // length.
        rig.head.info.setPpqPosition(-7.3); // a pre-roll, which with length 0 would never wrap
        juce::AudioBuffer<float> buffer(2, 256);
        buffer.clear();
        rig.process(buffer);
        EXPECT_GE(rig.currentStep.load(), 0);
        EXPECT_LT(rig.currentStep.load(), c.expected) << c.stored;
    }
}

TEST(EngineRobustness, PoisonedTransportFallsBackAndStaysFinite)
{
    EngineRig rig;
    for (int s = 0; s < morlane::kMaxSteps; ++s)
        rig.setStep(0, s, 1.0f, 1.0f, 3.0f, static_cast<float>(s % 5));
    struct Case
    {
        double bpm, ppq;
        std::int64_t time;
        // What hostTempo must hold after the block.
        float publishedTempo;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::vector<float>> out;
    // Zero, negative, NaN and infinite tempos publish 120; finite positive ones are held to
    // 1..10000, so 1e-300 gives 1 and 1e300 gives 10000. The 97 bpm case has to stay last, because
    // the blocks after the loop expect that tempo to carry on.
    for (const Case c : {Case{0.0, 1.0, 0, 120.0f}, Case{-90.0, 2.0, 512, 120.0f}, Case{nan, nan, 1024, 120.0f},
                         Case{inf, -inf, 99999, 120.0f}, Case{1e-300, 1e300, 5, 1.0f}, Case{1e300, -1e300, 7, 10000.0f},
                         Case{97.0, 1e15, 1 << 30, 97.0f}})
    {
        // place() fills in a valid tempo and position from the rig, so the case's own values have
        // to be written after it.
        rig.place(c.time);
        rig.head.info.setBpm(c.bpm);
        rig.head.info.setPpqPosition(c.ppq);
        juce::AudioBuffer<float> buffer(2, 512);
        for (int i = 0; i < 512; ++i)
        {
            buffer.setSample(0, i, tone(0, i));
            buffer.setSample(1, i, tone(1, i));
        }
        rig.process(buffer);
        EXPECT_EQ(rig.hostTempo.load(), c.publishedTempo) << c.bpm;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE(std::isfinite(buffer.getSample(ch, i))) << c.bpm << " " << c.ppq;
    }

    // A play head that answers nothing, or no play head at all: the last transport told
    // carries on; an instance that was never told any is stopped at zero at 120 bpm.
    rig.head.present = false;
    rig.block(512, 0, tone, out);
    rig.playHead = nullptr;
    rig.block(512, 0, tone, out);
    // block() still writes the rig's 120 bpm into the play head, so reading 97 here shows that the
    // tempo came from the last transport followed.
    EXPECT_EQ(rig.hostTempo.load(), 97.0f);
    EXPECT_TRUE(allFinite(out));
    EngineRig untold;
    untold.playHead = nullptr;
    untold.block(512, 0, tone, out);
    EXPECT_EQ(untold.hostTempo.load(), 120.0f);
}

TEST(EngineRobustness, WithoutAUsableSampleRateTheAudioPassesThrough)
{
    for (double rate : {-1.0, 0.0, 0.5, static_cast<double>(kNaN), static_cast<double>(kInf)})
    {
        // The rig is built without preparing the engine, so the rate under test is the first one
        // it gets. The rig's own rate stays 48000, which keeps the transport position finite.
        EngineRig rig(48000.0, 512, false);
        for (int s = 0; s < morlane::kMaxSteps; ++s)
            rig.setStep(0, s, 0.0f, 1.0f, 0.0f, 5.0f); // would silence everything
        // NaN compares unequal to -1, so it reaches prepare() like the other rates.
        if (rate != -1.0)
            rig.engine.prepare(rate, 512); // -1: a block before the engine was ever prepared
        const auto out = rig.run({512, 1024, 3}, tone);
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < out[0].size(); ++i)
                ASSERT_EQ(out[static_cast<size_t>(c)][i], tone(c, static_cast<std::int64_t>(i))) << rate;
    }
}

TEST(EngineRobustness, NonFiniteLaneValuesReadAsZero)
{
    EngineRig rig;
    rig.setStep(0, 0, kNaN, 1.0f, 0.0f, 5.0f); // level NaN: silent
    rig.setStep(0, 1, 1.0f, kNaN, kNaN, kNaN); // rising ramp, once
    rig.setStep(0, 2, kInf, 1.0f, 0.0f, 5.0f);
    // A short lag keeps the output close to the raw envelope in the middle of each step, where the
    // checks read it.
    rig.set(morlane::kParameter_EnvelopeLag, 1.0f);
    const auto out = rig.run(blocksOf(512, 18000), [](int, std::int64_t) { return 1.0f; });
    EXPECT_TRUE(allFinite(out));
    // Exactly zero, since the lag starts on the first envelope value instead of gliding down to
    // it.
    EXPECT_EQ(out[0][3000], 0.0f);
    // Halfway up a ramp that rises by 1 over 6000 samples. The tolerance of 0.01 is worth 60
    // samples of that ramp, a little more than the 1 ms lag (48 samples).
    EXPECT_NEAR(out[0][6000 + 3000], 0.5f, 0.01f);
    // Not exactly zero as in step 0: here the lag decays from the top of the preceding ramp.
    EXPECT_LT(out[0][12000 + 3000], 1e-6f);
}

TEST(EngineRobustness, NoStoredLaneValueMakesTheOutputLouderThanTwiceTheInput)
{
    // Values no reader lets through, stored straight into the patterns as a
    // concurrent writer could: at depth 200 % the output stays within twice the
    // input, sample by sample, and an in-range level still plays as it is.
    struct Case
    {
        float level, polarity, divisions, type;
    };
    const Case cases[] = {{9999.0f, 1.0f, 0.0f, 5.0f},  {-5.0f, 1.0f, 0.0f, 5.0f},    {1.0e30f, 0.0f, 3.0f, 0.0f},
                          {-1.0e30f, 1.0f, 0.0f, 3.0f}, {1.5f, 1.0f, 1.0e9f, 1.0e9f}, {0.5f, 1.0f, 0.0f, 5.0f}};
    const auto in = [](int channel, std::int64_t t) { return 0.125f * tone(channel, t); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.polarity << " " << c.divisions << " " << c.type);
        EngineRig rig;
        // With the same values in each step, a flat case has no edge for the lag to smooth.
        for (int s = 0; s < morlane::kMaxSteps; ++s)
            rig.setStep(0, s, c.level, c.polarity, c.divisions, c.type);
        rig.set(morlane::kParameter_EnvelopeDepth, 200.0f);
        const auto out = rig.run(blocksOf(512, 12000), in);
        for (int channel = 0; channel < 2; ++channel)
        {
            for (size_t i = 0; i < out[0].size(); ++i)
            {
                const float dry = in(channel, static_cast<std::int64_t>(i));
                // The margin is relative, for rounding only: where the input is zero, as at sample
                // 0 of channel 0, the output must be exactly zero.
                ASSERT_LE(std::abs(out[static_cast<size_t>(channel)][i]), 2.0f * std::abs(dry) * (1.0f + 1.0e-6f))
                    << "channel " << channel << " sample " << i;
            }
        }
        if (c.level == 0.5f)
        {
            // Level 0.5 at depth 200 % is a gain of 1, so the sample at the start of step 1 equals
            // its input. This catches a limit that also alters valid levels.
            EXPECT_FLOAT_EQ(out[0][6000], 2.0f * 0.5f * in(0, 6000));
        }
    }
}

TEST(EngineRobustness, EmptyBlockKeepsTheStepAndLeavesTheLagUnprimed)
{
    EngineRig rig;
    rig.setStep(0, 0, 0.0f, 1.0f, 0.0f, 5.0f);
    rig.setStep(0, 3, 0.5f, 1.0f, 0.0f, 5.0f);
    std::vector<std::vector<float>> out;
    // Sample 18100 lies 100 samples into step 3. The step index starts at 0, so a 3 that survives
    // the empty block was neither reset nor recomputed to the start.
    rig.block(
        512, 18100, [](int, std::int64_t) { return 1.0f; }, out);
    const int step = rig.currentStep.load();
    EXPECT_EQ(step, 3);
    juce::AudioBuffer<float> empty(2, 0);
    rig.process(empty);
    EXPECT_EQ(rig.currentStep.load(), step);

    // A fresh instance whose first block is empty primes the lag with the next block's first value.
    EngineRig fresh;
    fresh.setStep(0, 0, 0.25f, 1.0f, 0.0f, 5.0f);
    fresh.process(empty);
    fresh.block(
        64, 0, [](int, std::int64_t) { return 1.0f; }, out);
    // A lag that had started from another value would still be gliding after 64 samples (1.3 ms),
    // so the exact 0.25 shows that it began there.
    EXPECT_EQ(out[0].back(), 0.25f);
}

TEST(EngineRobustness, TempoIsPublished)
{
    EngineRig rig;
    rig.bpm = 140.0;
    std::vector<std::vector<float>> out;
    rig.block(512, 0, tone, out);
    EXPECT_EQ(rig.hostTempo.load(), 140.0f);
}

TEST(EngineRobustness, ResetRestartsGlidesButNotTheClock)
{
    EngineRig rig;
    for (int s = 0; s < morlane::kMaxSteps; ++s)
        rig.setStep(0, s, 0.5f, 1.0f, 0.0f, 5.0f);
    const auto one = [](int, std::int64_t) { return 1.0f; };
    std::vector<std::vector<float>> out;
    rig.block(512, 0, one, out);
    EXPECT_EQ(out[0][0], 0.5f);

    rig.set(morlane::kParameter_EnvelopeDepth, 0.0f);
    // Has to come between the two blocks: the engine sees the new depth only when the next block
    // reads the parameters, and then takes it at once instead of gliding from 100 %.
    rig.engine.reset();
    out.clear();
    rig.block(512, 512, one, out);
    for (float v : out[0])
        ASSERT_EQ(v, 1.0f); // depth 0 at once: dry
    const int step = rig.currentStep.load();

    // The same kind of jump without a reset: the gain leaves 1 (dry) and moves towards 0.5, still
    // on its way when the block ends.
    rig.set(morlane::kParameter_EnvelopeDepth, 100.0f);
    out.clear();
    rig.block(512, 1024, one, out);
    EXPECT_GT(out[0][0], 0.999f); // without reset it glides
    EXPECT_LT(out[0][511], out[0][0]);
    EXPECT_GT(out[0][511], 0.5f);
    EXPECT_EQ(rig.currentStep.load(), step);
}
} // namespace
