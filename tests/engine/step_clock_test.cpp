#include "engine/host_position.h"
#include "engine/step_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using morlane::ClockConstants;
using morlane::ClockPosition;
using morlane::HostPosition;
using morlane::StepClock;

constexpr float kRate = 48000.0f;

// The next n samples of the clock, its runs spelled out as a step per sample.
void render(StepClock& clock, int* steps, float* progress, int n)
{
    std::vector<morlane::StepRun> runs(static_cast<size_t>(std::max(n, 1)));
    const int count = clock.render(runs.data(), progress, n);
    int covered = 0;
    for (int r = 0; r < count; ++r)
    {
        const auto& run = runs[static_cast<size_t>(r)];
        ASSERT_EQ(run.start, covered);
        ASSERT_GT(run.length, 0);
        if (r > 0)
        {
            ASSERT_NE(run.step, runs[static_cast<size_t>(r - 1)].step) << "runs of one step are joined";
        }
        std::fill(steps + run.start, steps + run.start + run.length, run.step);
        covered += run.length;
    }
    ASSERT_EQ(covered, n);
}

struct Trace
{
    std::vector<int> steps;
    std::vector<float> progress;
};

// Runs the clock for `total` samples in blocks of `block`, the transport playing from ppq
// `startPpq` at 120 bpm (or stopped), and records every sample's step and progress.
Trace runClock(StepClock& clock, int total, double ratio, double swing, int length, double startPpq = 0.0,
               bool playing = true, int block = 512, double bpm = 120.0)
{
    Trace trace;
    const double samplesPerQuarter = kRate * 60.0 / bpm;
    double time = startPpq * samplesPerQuarter;
    std::vector<int> steps(static_cast<size_t>(block));
    std::vector<float> progress(static_cast<size_t>(block));
    for (int done = 0; done < total; done += block)
    {
        const int n = std::min(block, total - done);
        HostPosition host{playing, time / samplesPerQuarter, bpm, time};
        clock.beginBlock(host, n, ratio, swing, length);
        render(clock, steps.data(), progress.data(), n);
        trace.steps.insert(trace.steps.end(), steps.begin(), steps.begin() + n);
        trace.progress.insert(trace.progress.end(), progress.begin(), progress.begin() + n);
        time += n;
    }
    return trace;
}

// Samples at which a step starts (the index changes or the progress starts again), and the
// step that starts there.
std::vector<std::pair<int, int>> boundaries(const Trace& trace)
{
    std::vector<std::pair<int, int>> result;
    for (size_t i = 1; i < trace.steps.size(); ++i)
        if (trace.steps[i] != trace.steps[i - 1] || trace.progress[i] < trace.progress[i - 1])
            result.emplace_back(static_cast<int>(i), trace.steps[i]);
    return result;
}

struct BoundaryCase
{
    const char* name;
    double ratio;
    double swing;
    int length;
    std::vector<int> durations; // of the steps from step 0, repeating
};

class StepBoundaries : public testing::TestWithParam<BoundaryCase>
{
};

TEST_P(StepBoundaries, FallOnHandComputedSamples)
{
    const auto& c = GetParam();
    StepClock clock;
    clock.setSampleRate(kRate);
    const int total = 200000;
    const Trace trace = runClock(clock, total, c.ratio, c.swing, c.length);
    ASSERT_EQ(trace.steps[0], 0);
    EXPECT_EQ(trace.progress[0], 0.0f);

    std::vector<std::pair<int, int>> expected;
    int at = 0;
    for (int k = 0;; ++k)
    {
        at += c.durations[static_cast<size_t>(k) % c.durations.size()];
        if (at >= total)
            break;
        expected.emplace_back(at, (k + 1) % c.length);
    }
    EXPECT_EQ(boundaries(trace), expected);

    // Each step's progress runs from 0 up to just below 1 over its own length.
    int start = 0;
    for (const auto& [sample, step] : expected)
    {
        const int length = sample - start;
        EXPECT_EQ(trace.progress[static_cast<size_t>(start)], 0.0f);
        EXPECT_NEAR(trace.progress[static_cast<size_t>(sample - 1)], 1.0f - 1.0f / static_cast<float>(length), 1e-5f);
        start = sample;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StepBoundaries,
                         testing::Values(BoundaryCase{"sixteenths", 1.0 / 16.0, 0.5, 16, {6000}},
                                         BoundaryCase{"swing60", 1.0 / 16.0, 0.6, 16, {7200, 4800}},
                                         BoundaryCase{"swing80", 1.0 / 16.0, 0.8, 4, {9600, 2400}},
                                         BoundaryCase{"swing20", 1.0 / 8.0, 0.2, 5, {4800, 19200}},
                                         // Odd length: the pairs run on across the pattern's end.
                                         BoundaryCase{"length3swing60", 1.0 / 16.0, 0.6, 3, {7200, 4800}},
                                         BoundaryCase{"length1", 1.0 / 32.0, 0.5, 1, {3000}},
                                         BoundaryCase{"threeSixteenths", 3.0 / 16.0, 0.5, 32, {18000}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(StepClock, PreRollPutsStepZeroExactlyOnTheMusicalZero)
{
    StepClock clock;
    clock.setSampleRate(kRate);
    // ppq -1 at 120 bpm is 24000 samples before zero.
    const Trace trace = runClock(clock, 30000, 1.0 / 16.0, 0.5, 16, -1.0);
    EXPECT_EQ(trace.steps[0], 12);
    EXPECT_EQ(trace.steps[23999], 15);
    EXPECT_EQ(trace.steps[24000], 0);
    EXPECT_EQ(trace.progress[24000], 0.0f);
}

TEST(StepClock, FreeRunsWhileStoppedAtTheHostTempo)
{
    StepClock clock;
    clock.setSampleRate(kRate);
    const Trace at120 = runClock(clock, 20000, 1.0 / 16.0, 0.5, 16, 0.0, false);
    EXPECT_EQ(boundaries(at120), (std::vector<std::pair<int, int>>{{6000, 1}, {12000, 2}, {18000, 3}}));

    StepClock other;
    other.setSampleRate(kRate);
    // 60 bpm: steps twice as long, wherever the stopped host says it is.
    const Trace at60 = runClock(other, 20000, 1.0 / 16.0, 0.5, 16, 123.0, false, 512, 60.0);
    EXPECT_EQ(boundaries(at60), (std::vector<std::pair<int, int>>{{12000, 1}}));
}

// One playing block at `time` with the given settings; returns the first step and progress.
std::pair<int, float> playBlock(StepClock& clock, double time, int n, double ratio, int length, double bpm = 120.0)
{
    std::vector<int> steps(static_cast<size_t>(n));
    std::vector<float> progress(static_cast<size_t>(n));
    const double ppq = time * bpm / (60.0 * kRate);
    clock.beginBlock({true, ppq, bpm, time}, n, ratio, 0.5f, length);
    render(clock, steps.data(), progress.data(), n);
    return {steps[0], progress[0]};
}

TEST(StepClock, ReAlignsOnLengthOrRateChangeButNotOnTempo)
{
    StepClock clock;
    clock.setSampleRate(kRate);
    // Start playing 1000 samples in: step 0 at progress 1000/6000.
    EXPECT_EQ(playBlock(clock, 1000, 500, 1.0 / 16.0, 16), std::make_pair(0, 1000.0f / 6000.0f));
    // Tempo doubles: the clock runs on from where it was, now with shorter steps.
    auto next = playBlock(clock, 1500, 500, 1.0 / 16.0, 16, 240.0);
    EXPECT_EQ(next.first, 0);
    EXPECT_FLOAT_EQ(next.second, 1500.0f / 3000.0f);
    // Back to 120 bpm with the rate changed to 1/8: re-derived from the host (ppq 0.0625 = 1500 samples
    // at 120 bpm is 1500/12000 of the first eighth).
    next = playBlock(clock, 2000, 500, 1.0 / 8.0, 16);
    EXPECT_EQ(next.first, 0);
    EXPECT_FLOAT_EQ(next.second, 2000.0f / 12000.0f);
    // Length change: re-derived again (a cycle of 3 eighths pairs = 72000 samples).
    next = playBlock(clock, 80000, 500, 1.0 / 8.0, 3);
    EXPECT_EQ(next.first, 0);
    EXPECT_FLOAT_EQ(next.second, 8000.0f / 12000.0f);
}

TEST(StepClock, KeepsItsPositionWhenOnlyThePatternChangesAtTheSameLength)
{
    // The clock only sees the length: another pattern of length 16 is the same input.
    StepClock clock;
    clock.setSampleRate(kRate);
    playBlock(clock, 0, 512, 1.0 / 16.0, 16);
    const ClockPosition before = clock.getPosition();
    // The host reports a quarter-note position that disagrees with the clock by a little
    // (drift), with a continuous time: no re-alignment.
    std::vector<int> steps(512);
    std::vector<float> progress(512);
    clock.beginBlock({true, 5.0, 120.0, 512.0}, 512, 1.0 / 16.0, 0.5, 16);
    render(clock, steps.data(), progress.data(), 512);
    EXPECT_EQ(clock.getPosition().pairCounter, before.pairCounter);
    EXPECT_EQ(clock.getPosition().pairPhase, before.pairPhase + 512.0f);
}

TEST(StepClock, JumpsAndRestartsReAlignButVaryingBlockSizesDoNot)
{
    StepClock clock;
    clock.setSampleRate(kRate);
    double time = 0;
    for (int n : {512, 100, 1, 777, 64, 2048})
    {
        playBlock(clock, time, n, 1.0 / 16.0, 16);
        time += n;
    }
    // Continuous transport: the state is the free-running one.
    EXPECT_EQ(clock.getPosition().pairPhase, static_cast<float>(time));

    // A jump forward by 30000 samples re-derives the state from the host's position.
    const auto jumped = playBlock(clock, time + 30000, 64, 1.0 / 16.0, 16);
    const double at = time + 30000;
    EXPECT_EQ(jumped.first, static_cast<int>(at / 6000.0));
    // Stop, then start again somewhere else: re-aligned at the first playing block.
    clock.beginBlock({false, 0.0, 120.0, 0.0}, 64, 1.0 / 16.0, 0.5, 16);
    const auto restarted = playBlock(clock, 6000.0 * 5 + 10, 64, 1.0 / 16.0, 16);
    EXPECT_EQ(restarted, std::make_pair(5, 10.0f / 6000.0f));
}

TEST(StepClock, RenderMatchesTheSampleBySampleReference)
{
    // Non-integer pair lengths, a tempo drop that leaves the phase beyond the new pair length,
    // and a length cut while stopped that leaves the counter beyond the new cycle.
    struct Block
    {
        double bpm;
        int length;
        bool playing;
        int n;
    };
    const Block blocks[] = {{133.0, 16, true, 700},   {133.0, 16, true, 4000}, {97.3, 16, true, 9000},
                            {400.0, 16, true, 3000},  {400.0, 3, false, 5000}, {61.0, 3, false, 20000},
                            {177.7, 32, false, 30000}};
    StepClock clock;
    clock.setSampleRate(44100.0f);
    ClockPosition reference;
    double time = 0;
    for (const auto& b : blocks)
    {
        clock.beginBlock({b.playing, time / 44100.0 * b.bpm / 60.0, b.bpm, time}, b.n, 3.0 / 32.0, 0.63, b.length);
        if (b.playing && time == 0)
            reference = clock.getPosition();
        std::vector<int> steps(static_cast<size_t>(b.n));
        std::vector<float> progress(static_cast<size_t>(b.n));
        render(clock, steps.data(), progress.data(), b.n);
        const ClockConstants& c = clock.getConstants();
        for (int i = 0; i < b.n; ++i)
        {
            ASSERT_EQ(steps[static_cast<size_t>(i)], morlane::stepAt(reference, c)) << "block at " << time << " +" << i;
            ASSERT_EQ(progress[static_cast<size_t>(i)], morlane::progressAt(reference, c));
            morlane::advanceOneSample(reference, c);
        }
        time += b.n;
    }
}

struct ResyncCase
{
    double ppq;
    int length;
    double ratio;
    double swing;
};

TEST(StepClock, ClosedFormResyncEqualsTheSampleBySampleAdvance)
{
    std::vector<ResyncCase> cases;
    const double ppqs[] = {-1.0, -0.37, -4000.5, 0.0, 0.01, 3.3, 1234.567, 36000.0, 1.0e6 + 0.123};
    const int lengths[] = {1, 3, 16, 32};
    const double ratios[] = {1.0 / 32.0, 1.0 / 16.0, 3.0 / 8.0, 5.0 / 7.0, 16.0};
    const double swings[] = {0.2, 0.5, 0.8};
    for (double ppq : ppqs)
        for (int length : lengths)
            for (double ratio : ratios)
                if (ratio * length <= 32.0) // keeps the reference's walk through one cycle short
                    cases.push_back({ppq, length, ratio, swings[cases.size() % 3]});
    ASSERT_GT(cases.size(), 100u);

    for (double bpm : {120.0, 93.7})
        for (float rate : {48000.0f, 44100.0f})
            for (const auto& c : cases)
            {
                SCOPED_TRACE(testing::Message() << "ppq " << c.ppq << " length " << c.length << " ratio " << c.ratio
                                                << " bpm " << bpm << " rate " << rate);
                const ClockConstants k =
                    morlane::computeClockConstants(rate, c.ratio, static_cast<float>(bpm), c.swing, c.length);
                const ClockPosition fast = morlane::resynchronisedPosition(c.ppq, bpm, rate, k);
                const ClockPosition slow = morlane::resynchronisedPositionBySamples(c.ppq, bpm, rate, k);
                ASSERT_EQ(fast.pairCounter, slow.pairCounter);
                ASSERT_NEAR(fast.pairPhase, slow.pairPhase, 1e-6f * k.pairLength + 1e-3f);
                EXPECT_EQ(morlane::stepAt(fast, k), morlane::stepAt(slow, k));
                EXPECT_GE(fast.pairPhase, 0.0f);
                EXPECT_LT(fast.pairPhase, k.pairLength);
            }
}

TEST(StepClock, ResyncStaysBoundedForExtremePositions)
{
    // A pre-roll of many cycles and hours into a session, where a loop of additions or of
    // samples would stall the audio thread.
    const ClockConstants k = morlane::computeClockConstants(kRate, 16.0, 120.0f, 0.5, 32);
    for (double ppq : {-1.0e12, -123456789.5, 1.0e9, 1.0e15, std::numeric_limits<double>::max()})
    {
        const ClockPosition p = morlane::resynchronisedPosition(ppq, 120.0, kRate, k);
        EXPECT_GE(p.pairCounter, 0) << ppq;
        EXPECT_LT(p.pairCounter, 64) << ppq;
        EXPECT_GE(p.pairPhase, 0.0f) << ppq;
        EXPECT_LT(p.pairPhase, k.pairLength) << ppq;
    }
    // Hours in: 4 hours at 120 bpm is 28800 quarters; at 1/16 the cycle of 16 steps is 4 quarters.
    const ClockConstants sixteenths = morlane::computeClockConstants(kRate, 1.0 / 16.0, 120.0f, 0.5, 16);
    const ClockPosition p = morlane::resynchronisedPosition(28800.0 + 2.5, 120.0, kRate, sixteenths);
    EXPECT_EQ(morlane::stepAt(p, sixteenths), 10);
}

struct HostCase
{
    const char* name;
    HostPosition raw;
    HostPosition clean;
};

class PoisonedHostValues : public testing::TestWithParam<HostCase>
{
};

TEST_P(PoisonedHostValues, AreReplacedBeforeTheClockSeesThem)
{
    const auto& c = GetParam();
    const HostPosition clean = morlane::sanitiseHostPosition(c.raw);
    EXPECT_EQ(clean.playing, c.clean.playing);
    EXPECT_EQ(clean.ppq, c.clean.ppq);
    EXPECT_EQ(clean.bpm, c.clean.bpm);
    EXPECT_EQ(clean.timeInSamples, c.clean.timeInSamples);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Table, PoisonedHostValues,
                         testing::Values(HostCase{"sound", {true, 3.5, 97.0, 1000.0}, {true, 3.5, 97.0, 1000.0}},
                                         HostCase{"zeroTempo", {true, 1.0, 0.0, 5.0}, {true, 1.0, 120.0, 5.0}},
                                         HostCase{"negativeTempo", {true, 1.0, -60.0, 5.0}, {true, 1.0, 120.0, 5.0}},
                                         HostCase{"nanTempo", {true, 1.0, kNaN, 5.0}, {true, 1.0, 120.0, 5.0}},
                                         HostCase{"infiniteTempo", {false, 1.0, kInf, 5.0}, {false, 1.0, 120.0, 5.0}},
                                         HostCase{"tinyTempo", {true, 1.0, 1.0e-30, 5.0}, {true, 1.0, 1.0, 5.0}},
                                         HostCase{"hugeTempo", {true, 1.0, 1.0e30, 5.0}, {true, 1.0, 10000.0, 5.0}},
                                         HostCase{"nanPpq", {true, kNaN, 120.0, 5.0}, {true, 0.0, 120.0, 5.0}},
                                         HostCase{"infinitePpq", {true, -kInf, 120.0, 5.0}, {true, 0.0, 120.0, 5.0}},
                                         HostCase{"nanTime", {true, 2.0, 120.0, kNaN}, {true, 2.0, 120.0, 0.0}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(HostPosition, NoPlayHeadOrPositionIsNothingMissingFieldsTakeTheFallbacks)
{
    EXPECT_FALSE(morlane::readHostPosition(nullptr).has_value());

    struct Head : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return answer; }
        juce::Optional<PositionInfo> answer;
    } head;
    EXPECT_FALSE(morlane::readHostPosition(&head).has_value());

    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying(true);
    head.answer = info;
    auto read = morlane::readHostPosition(&head);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->playing);
    EXPECT_EQ(read->ppq, 0.0);
    EXPECT_EQ(read->bpm, 120.0);
    EXPECT_EQ(read->timeInSamples, 0.0);

    info.setBpm(-3.0);
    info.setPpqPosition(kNaN);
    info.setTimeInSamples(4800);
    head.answer = info;
    read = morlane::readHostPosition(&head);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->bpm, 120.0);
    EXPECT_EQ(read->ppq, 0.0);
    EXPECT_EQ(read->timeInSamples, 4800.0);
}
} // namespace
