#include "engine/step_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
// How many of the next samples certainly stay below end, so that their test can be skipped.
// Adding 1 repeatedly to a float below 2^22 drifts from the exact sum by less than one
// unit in the last place of the largest value reached, at most 1/2 there.
int uncheckedRun(float phase, float end, int available) noexcept
{
    if (!(end < 4194304.0f))
        return 0;
    return std::clamp(static_cast<int>(end - phase) - 2, 0, available);
}
} // namespace

void StepClock::render(int* stepIndex, float* progress, int n) noexcept
{
    const ClockConstants c = constants;
    const int wrapCounter = 2 * c.patternLength;
    float phase = position.pairPhase;
    int counter = position.pairCounter;

    int i = 0;
    while (i < n)
    {
        const bool second = !(phase < c.firstLength);
        if (!(phase < c.pairLength) || counter >= wrapCounter)
        {
            // Left over from a shorter pair or pattern than the previous block's: one sample at a time.
            ClockPosition p{phase, counter};
            stepIndex[i] = stepAt(p, c);
            progress[i] = progressAt(p, c);
            advanceOneSample(p, c);
            phase = p.pairPhase;
            counter = p.pairCounter;
            ++i;
            continue;
        }

        // A run of samples inside one half of the pair: one step, the phase growing by one.
        const int step = (counter + (second ? 1 : 0)) % c.patternLength;
        const int start = i;
        if (second)
        {
            const float first = c.firstLength;
            const float inverse = c.inverseSecond;
            const float end = c.pairLength;
            for (int k = uncheckedRun(phase, end, n - i); k > 0; --k)
            {
                progress[i] = (phase - first) * inverse;
                phase += 1.0f;
                ++i;
            }
            while (i < n && phase < end)
            {
                progress[i] = (phase - first) * inverse;
                phase += 1.0f;
                ++i;
            }
        }
        else
        {
            const float inverse = c.inverseFirst;
            const float end = c.firstLength;
            for (int k = uncheckedRun(phase, end, n - i); k > 0; --k)
            {
                progress[i] = phase * inverse;
                phase += 1.0f;
                ++i;
            }
            while (i < n && phase < end)
            {
                progress[i] = phase * inverse;
                phase += 1.0f;
                ++i;
            }
        }
        std::fill(stepIndex + start, stepIndex + i, step);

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
}
} // namespace morlane
