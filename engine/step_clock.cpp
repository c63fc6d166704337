#include "engine/step_clock.h"

#include "engine/cpu_features.h"
#include "engine/float_lanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

// The vector helpers are always inlined (see float_lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace morlane
{
ClockConstants computeClockConstants(float sampleRate, double ratio, float tempo, double swing,
                                     int patternLength) noexcept
{
    ClockConstants c;
    const float ratioAsFloat = static_cast<float>(ratio);
    c.pairLength = 480.0f * sampleRate * ratioAsFloat / tempo;
    const double pair = c.pairLength;
    c.firstLength = static_cast<float>(swing * pair);
    c.secondLength = static_cast<float>((1.0 - swing) * pair);
    // Without a sample rate the lengths are 0; the reciprocals then stay 0 rather than infinite.
    c.inverseFirst = c.firstLength > 0.0f ? 1.0f / c.firstLength : 0.0f;
    c.inverseSecond = c.secondLength > 0.0f ? 1.0f / c.secondLength : 0.0f;
    c.cycleLength = c.pairLength * static_cast<float>(patternLength);
    c.patternLength = patternLength;
    return c;
}

int stepAt(const ClockPosition& position, const ClockConstants& constants) noexcept
{
    const bool second = position.pairPhase >= constants.firstLength;
    return (position.pairCounter + (second ? 1 : 0)) % constants.patternLength;
}

float progressAt(const ClockPosition& position, const ClockConstants& constants) noexcept
{
    if (position.pairPhase < constants.firstLength)
        return position.pairPhase * constants.inverseFirst;
    return (position.pairPhase - constants.firstLength) * constants.inverseSecond;
}

void advanceOneSample(ClockPosition& position, const ClockConstants& constants) noexcept
{
    position.pairPhase += 1.0f;
    if (position.pairPhase >= constants.pairLength)
    {
        position.pairPhase -= constants.pairLength;
        position.pairCounter += 2;
    }
    if (position.pairCounter >= 2 * constants.patternLength)
        position.pairCounter = 0;
}

namespace
{
double hostPositionInSamples(double ppq, double bpm, float sampleRate) noexcept
{
    return ppq * 0.25 * (static_cast<double>(sampleRate) * 240.0 / bpm);
}
} // namespace

double cycleOffsetInSamples(double ppq, double bpm, float sampleRate, float cycleLength) noexcept
{
    const double cycle = cycleLength;
    double position = hostPositionInSamples(ppq, bpm, sampleRate);
    if (!std::isfinite(position) || !std::isfinite(cycle) || !(cycle > 0.0))
        return 0.0;
    // Whole cycles added at once: a pre-roll of hours would otherwise cost one addition per cycle.
    if (position < 0.0)
        position += cycle * std::ceil(-position / cycle);
    position = std::fmod(position, cycle);
    if (position < 0.0)
        position += cycle;
    if (!(position < cycle))
        position = 0.0;
    return position;
}

ClockPosition resynchronisedPosition(double ppq, double bpm, float sampleRate, const ClockConstants& constants) noexcept
{
    ClockPosition result;
    const double pair = constants.pairLength;
    if (!(pair > 0.0) || !std::isfinite(pair))
        return result;

    const double samples = std::floor(cycleOffsetInSamples(ppq, bpm, sampleRate, constants.cycleLength));
    double wholePairs = std::floor(samples / pair);
    double phase = samples - wholePairs * pair;
    if (phase < 0.0)
    {
        wholePairs -= 1.0;
        phase += pair;
    }
    else if (phase >= pair)
    {
        wholePairs += 1.0;
        phase -= pair;
    }

    const double pairsPerCycle = constants.patternLength;
    const double pairIndex = std::fmod(std::max(wholePairs, 0.0), pairsPerCycle);
    result.pairCounter = 2 * static_cast<int>(pairIndex);
    result.pairPhase = static_cast<float>(phase);
    if (result.pairPhase >= constants.pairLength)
    {
        // The remainder rounded up to a whole pair in single precision: that is the next pair's start.
        result.pairPhase = 0.0f;
        result.pairCounter += 2;
    }
    if (result.pairCounter >= 2 * constants.patternLength)
        result.pairCounter = 0;
    return result;
}

ClockPosition resynchronisedPositionBySamples(double ppq, double bpm, float sampleRate,
                                              const ClockConstants& constants) noexcept
{
    ClockPosition result;
    const double cycle = constants.cycleLength;
    double position = hostPositionInSamples(ppq, bpm, sampleRate);
    if (!std::isfinite(position) || !(cycle > 0.0) || !std::isfinite(cycle))
        return result;
    while (position < 0.0)
        position += cycle;
    position = std::fmod(position, cycle);
    const auto steps = static_cast<std::int64_t>(std::floor(position));
    for (std::int64_t i = 0; i < steps; ++i)
        advanceOneSample(result, constants);
    return result;
}

void StepClock::beginBlock(const HostPosition& host, int hostBlockSamples, double ratio, double swing,
                           int patternLength) noexcept
{
    constants = computeClockConstants(sampleRate, ratio, static_cast<float>(host.bpm), swing, patternLength);

    if (host.playing)
    {
        if (!wasPlaying)
            resyncPending = true;
        // Where this block should start if the transport ran on without a jump.
        const double expected = lastTimeInSamples + static_cast<double>(lastBlockSamples);
        const double jump = host.timeInSamples - expected;
        if (jump > 1.0 || jump < -1.0)
            resyncPending = true;
        if (patternLength != lastPatternLength || ratio != lastRateRatio)
            resyncPending = true;
        wasPlaying = true;
        if (resyncPending)
        {
            position = resynchronisedPosition(host.ppq, host.bpm, sampleRate, constants);
            resyncPending = false;
        }
    }
    else
    {
        wasPlaying = false;
    }
    lastPatternLength = patternLength;
    lastRateRatio = ratio;
    lastTimeInSamples = host.timeInSamples;
    lastBlockSamples = hostBlockSamples;
}

namespace
{
// How many values phase, phase + 1, phase + 2, ... a float holds exactly, so that
// adding 1 that many times less one gives them with no rounding: those below the
// next power of two. Adding 1 to a value below 1, or at 2^24 or beyond, may round.
int exactIncrements(float phase) noexcept
{
    if (phase == 0.0f)
        return 1 << 23;
    if (!(phase >= 1.0f) || !(phase < 16777216.0f))
        return 1;
    // The next power of two above phase, from its exponent bits; phase lies in
    // [limit / 2, limit), so the difference is exact.
    const auto exponentBits = std::bit_cast<std::uint32_t>(phase) & 0x7f800000u;
    const float limit = std::bit_cast<float>(exponentBits + 0x00800000u);
    return static_cast<int>(std::ceil(limit - phase));
}

// progress[j] = ((phase + j) - start) x inverse: the per-sample formula for phases
// that the increments reach exactly; a vector at a time.
template <typename F>
[[gnu::always_inline]] inline void fillProgressWith(float* progress, float phase, float start, float inverse,
                                                    int n) noexcept
{
    const F from = lanes::broadcast<F>(phase);
    const F offset = lanes::broadcast<F>(start);
    const F times = lanes::broadcast<F>(inverse);
    const F index = lanes::ramp<F>();
    lanes::forEachVector<F>(
        n, [&](int j, int count) __attribute__((always_inline)) {
            lanes::storeSome(progress + j, ((from + (index + static_cast<float>(j))) - offset) * times, count);
        });
}

// Inlined into the renders that run the plain loops (a call for each stretch costs more
// than the loop's setup).
[[gnu::always_inline]] inline void fillProgressPlain(float* progress, float phase, float start, float inverse,
                                                     int n) noexcept
{
    fillProgressWith<lanes::Float4>(progress, phase, start, inverse, n);
}

PULSANE_TARGET_AVX2 void fillProgressAvx2(float* progress, float phase, float start, float inverse, int n) noexcept
{
    fillProgressWith<lanes::Float8>(progress, phase, start, inverse, n);
}
} // namespace

int StepClock::render(StepRun* runs, float* progress, int n) noexcept
{
    return engineRunsAvx2() ? renderRuns<false, true>(runs, progress, n, 0)
                            : renderRuns<false, false>(runs, progress, n, 0);
}

int StepClock::render(StepRun* runs, float* progress, int n, int stepLimit) noexcept
{
    return engineRunsAvx2() ? renderRuns<true, true>(runs, progress, n, stepLimit)
                            : renderRuns<true, false>(runs, progress, n, stepLimit);
}

template <bool limited, bool avx2>
int StepClock::renderRuns(StepRun* runs, float* progress, int n, int stepLimit) noexcept
{
    const ClockConstants c = constants;
    const int wrapCounter = 2 * c.patternLength;
    float phase = position.pairPhase;
    int counter = position.pairCounter;
    int runCount = 0;
    const auto addRun = [&](int step, int start, int length)
    {
        if (runCount > 0 && runs[runCount - 1].step == step)
            runs[runCount - 1].length += length;
        else
            runs[runCount++] = {step, start, length};
    };

    int i = 0;
    while (i < n)
    {
        const bool second = !(phase < c.firstLength);
        if constexpr (limited)
            if (counter + (second ? 1 : 0) >= stepLimit)
                break;
        if (!(phase < c.pairLength) || counter >= wrapCounter)
        {
            // Left over from a shorter pair or pattern than the previous block's: one sample at a time.
            ClockPosition p{phase, counter};
            addRun(stepAt(p, c), i, 1);
            progress[i] = progressAt(p, c);
            advanceOneSample(p, c);
            phase = p.pairPhase;
            counter = p.pairCounter;
            ++i;
            continue;
        }

        // A run of samples inside one half of the pair: one step, the phase growing by one.
        // It goes in stretches that the float phase reaches exactly, each rendered at once
        // with the values one increment after the other would give.
        const int step = (counter + (second ? 1 : 0)) % c.patternLength;
        const int start = i;
        const float end = second ? c.pairLength : c.firstLength;
        const float offset = second ? c.firstLength : 0.0f;
        const float inverse = second ? c.inverseSecond : c.inverseFirst;
        while (i < n && phase < end)
        {
            const double below = std::ceil(static_cast<double>(end) - static_cast<double>(phase));
            const int count = static_cast<int>(
                std::min({below, static_cast<double>(exactIncrements(phase)), static_cast<double>(n - i)}));
            if constexpr (avx2)
                fillProgressAvx2(progress + i, phase, offset, inverse, count);
            else
                fillProgressPlain(progress + i, phase, offset, inverse, count);
            i += count;
            phase = (phase + static_cast<float>(count - 1)) + 1.0f;
        }
        addRun(step, start, i - start);

        // Only the run's last advance can reach the end of the pair.
        if (phase >= c.pairLength)
        {
            phase -= c.pairLength;
            counter += 2;
            if (counter >= wrapCounter)
                counter = 0;
        }
    }
    position.pairPhase = phase;
    position.pairCounter = counter;
    return runCount;
}
} // namespace morlane
