#include "engine/audio_peaks.h"

#include "engine/cpu_features.h"
#include "engine/float_lanes.h"

#include <algorithm>
#include <cmath>

// The vector helpers are always inlined (see float_lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace morlane
{
namespace
{
using lanes::largest;
using lanes::magnitudeAt;

// The largest magnitude among n samples of two channels (the same samples twice
// for mono), a whole vector at a time: a magnitude is the sign bit cleared, the
// larger of two one instruction. Two vectors of each channel an iteration, as
// the loop's own counting costs as much as a vector's work. Samples
// that are not numbers are passed over.
template <typename F>
[[gnu::always_inline]] inline float peakWith(const float* left, const float* right, int n) noexcept
{
    constexpr int L = lanes::count<F>;
    F a{}, b{};
    int i = 0;
    if (left == right)
    {
        for (; i + 2 * L <= n; i += 2 * L)
        {
            a = largest(a, magnitudeAt<F>(left + i));
            b = largest(b, magnitudeAt<F>(left + i + L));
        }
    }
    else
    {
        for (; i + 2 * L <= n; i += 2 * L)
        {
            a = largest(a, magnitudeAt<F>(left + i));
            b = largest(b, magnitudeAt<F>(right + i));
            a = largest(a, magnitudeAt<F>(left + i + L));
            b = largest(b, magnitudeAt<F>(right + i + L));
        }
    }
    // What is left as whole vectors, the last one ending with the last sample (a
    // sample counted twice changes no maximum).
    if (n >= L)
        while (i < n)
        {
            const int at = std::min(i, n - L);
            a = largest(a, magnitudeAt<F>(left + at));
            b = largest(b, magnitudeAt<F>(right + at));
            i = at + L;
        }
    float peak = lanes::largestLane(largest(a, b));
    for (; i < n; ++i)
        peak = std::max(peak, std::max(std::abs(left[i]), std::abs(right[i])));
    return peak;
}

float peakPlain(const float* left, const float* right, int n) noexcept
{
    return peakWith<lanes::Float4>(left, right, n);
}

PULSANE_TARGET_AVX2 float peakAvx2(const float* left, const float* right, int n) noexcept
{
    return peakWith<lanes::Float8>(left, right, n);
}

float peakOf(bool avx2, const float* left, const float* right, int n) noexcept
{
    return avx2 ? peakAvx2(left, right, n) : peakPlain(left, right, n);
}

// The slot within its step of a sample at this progress (0 for anything but a number).
int slotWithin(float progress) noexcept
{
    const float scaled = progress * static_cast<float>(AudioPeaks::kSlotsPerStep);
    return scaled > 0.0f ? static_cast<int>(std::min(scaled, static_cast<float>(AudioPeaks::kSlotsPerStep - 1))) : 0;
}

// Where the stretch of samples from i on that share sample i's slot ends, at
// most at end. Within a pass over a step the progress grows evenly, which
// places the slot's edge (a rounding may move it by one sample); where that
// guess misses (a run of one step that passes it more than once) the edge is
// found by halving.
int slotEnd(const float* progress, int i, int end) noexcept
{
    if (i + 1 >= end)
        return end;
    const int slot = slotWithin(progress[i]);
    const auto inSlot = [&](int k) { return slotWithin(progress[k]) == slot; };
    const float slope = progress[i + 1] - progress[i];
    if (slope > 0.0f)
    {
        const float edge = static_cast<float>(slot + 1) / static_cast<float>(AudioPeaks::kSlotsPerStep);
        const float samples = (edge - progress[i]) / slope;
        if (samples >= static_cast<float>(end - i))
        {
            if (inSlot(end - 1))
                return end;
        }
        else
        {
            int guess = i + static_cast<int>(samples);
            if (static_cast<float>(guess - i) < samples)
                ++guess;
            guess = std::clamp(guess, i + 1, end - 1);
            if (inSlot(guess) && guess + 1 < end)
                ++guess;
            else if (guess - 1 > i && !inSlot(guess - 1))
                --guess;
            if (inSlot(guess - 1) && !inSlot(guess))
                return guess;
        }
    }
    if (inSlot(end - 1))
        return end;
    int low = i + 1, high = end - 1;
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if (!inSlot(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// body(slot, begin, end) for each stretch of samples [begin, end) in one slot of
// the cycle, in order; steps that are no step of a pattern are passed over.
template <typename Body>
void forEachSlot(const StepRun* runs, int runCount, const float* progress, int n, Body&& body) noexcept
{
    for (int r = 0; r < runCount; ++r)
    {
        const auto [step, start, length] = runs[r];
        if (static_cast<unsigned>(step) >= static_cast<unsigned>(kMaxSteps) || start < 0 || length > n - start)
            continue;
        const int end = start + length;
        for (int i = start; i < end;)
        {
            const int stop = slotEnd(progress, i, end);
            body(step * AudioPeaks::kSlotsPerStep + slotWithin(progress[i]), i, stop);
            i = stop;
        }
    }
}

std::uint32_t level12(float level) noexcept
{
    constexpr float scale = 4095.0f / AudioPeaks::kMaxLevel;
    const float scaled = level * scale + 0.5f;
    // Not a number and below zero give 0.
    return scaled > 0.0f ? static_cast<std::uint32_t>(std::min(scaled, 4095.0f)) : 0u;
}
} // namespace

void AudioPeaks::beginBlock(bool playing, int patternIndex) noexcept
{
    measuring = playing && isWatched();
    // A pass begins afresh after a stop (or a pause without a window) and in another pattern.
    if (!measuring || patternIndex != pattern)
        inputSlot = outputSlot = -1;
    pattern = patternIndex;
}

void AudioPeaks::touch(int slot) noexcept
{
    if (touched[static_cast<size_t>(slot)])
        return;
    touched[static_cast<size_t>(slot)] = true;
    touchedSlots[static_cast<size_t>(touchedCount++)] = static_cast<std::int16_t>(slot);
}

void AudioPeaks::keep(float& kept, int& lastSlot, int slot, float peak) noexcept
{
    // A new pass over the slot begins wherever the slot changes.
    kept = slot == lastSlot ? std::max(kept, peak) : peak;
    lastSlot = slot;
}

void AudioPeaks::measureInput(const StepRun* runs, int runCount, const float* progress, const float* left,
                              const float* right, int n) noexcept
{
    if (!measuring)
        return;
    const bool avx2 = engineRunsAvx2();
    stretchCount = 0;
    forEachSlot(runs, runCount, progress, n,
                [&](int slot, int begin, int end)
                {
                    keep(inputPeak[static_cast<size_t>(slot)], inputSlot, slot,
                         peakOf(avx2, left + begin, right + begin, end - begin));
                    touch(slot);
                    // Kept for the output of the same samples; more than fit are found again.
                    if (stretchCount >= 0 && stretchCount < kMaxStretches)
                        stretches[static_cast<size_t>(stretchCount++)] = {slot, begin, end};
                    else
                        stretchCount = -1;
                });
}

void AudioPeaks::measureOutput(const StepRun* runs, int runCount, const float* progress, const float* left,
                               const float* right, int n) noexcept
{
    if (!measuring)
        return;
    const bool avx2 = engineRunsAvx2();
    const auto body = [&](int slot, int begin, int end)
    {
        keep(outputPeak[static_cast<size_t>(slot)], outputSlot, slot,
             peakOf(avx2, left + begin, right + begin, end - begin));
    };
    if (stretchCount >= 0)
        for (int k = 0; k < stretchCount; ++k)
            body(stretches[static_cast<size_t>(k)].slot, stretches[static_cast<size_t>(k)].begin,
                 stretches[static_cast<size_t>(k)].end);
    else
        forEachSlot(runs, runCount, progress, n, body);
    stretchCount = -1;
}

void AudioPeaks::endBlock() noexcept
{
    if (measuring)
        measuredBlocks.store(measuredBlocks.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    for (int k = 0; k < touchedCount; ++k)
    {
        const auto slot = static_cast<size_t>(touchedSlots[static_cast<size_t>(k)]);
        touched[slot] = false;
        // 1 to 31: a slot that reads 0 was never written.
        writes[slot] = static_cast<std::uint8_t>(writes[slot] == 31 ? 1 : writes[slot] + 1);
        const std::uint32_t value = (static_cast<std::uint32_t>(writes[slot]) << 27) |
                                    (static_cast<std::uint32_t>(pattern & 7) << 24) | (level12(inputPeak[slot]) << 12) |
                                    level12(outputPeak[slot]);
        published[slot].store(value, std::memory_order_relaxed);
    }
    touchedCount = 0;
}

AudioPeaks::Reading AudioPeaks::read(int slot) const noexcept
{
    Reading reading;
    if (slot < 0 || slot >= kSlots)
        return reading;
    const std::uint32_t value = published[static_cast<size_t>(slot)].load(std::memory_order_relaxed);
    if (value == 0)
        return reading;
    reading.writes = value >> 27;
    reading.pattern = static_cast<int>((value >> 24) & 7u);
    reading.input = static_cast<float>((value >> 12) & 0xfffu) / 4095.0f * kMaxLevel;
    reading.output = static_cast<float>(value & 0xfffu) / 4095.0f * kMaxLevel;
    return reading;
}
} // namespace morlane
