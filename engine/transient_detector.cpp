#include "engine/transient_detector.h"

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
constexpr int kSaturated = 1 << 30;
// Samples the fast path looks at as one.
constexpr int kChunk = 64;

using State = TransientDetector::State;

struct Rule
{
    float threshold;
    int quietSamples;
    int holdoffSamples;
};

// right is null for one channel.
[[gnu::always_inline]] inline bool isLoud(const float* left, const float* right, int i, float threshold) noexcept
{
    return std::abs(left[i]) >= threshold || (right != nullptr && std::abs(right[i]) >= threshold);
}

// The rule for one sample; true at an onset.
[[gnu::always_inline]] inline bool advance(State& s, bool loud, const Rule& rule) noexcept
{
    if (!s.armed && s.quiet >= rule.quietSamples && s.since >= rule.holdoffSamples)
        s.armed = true;
    const bool onset = loud && s.armed;
    if (onset)
    {
        s.armed = false;
        s.since = 0;
    }
    s.quiet = loud ? 0 : std::min(s.quiet + 1, kSaturated);
    s.since = std::min(s.since + 1, kSaturated);
    return onset;
}

int bySamples(State& s, const Rule& rule, const float* left, const float* right, int begin, int end, int* onsets,
              int count) noexcept
{
    for (int i = begin; i < end; ++i)
        if (advance(s, isLoud(left, right, i, rule.threshold), rule))
            onsets[count++] = i;
    return count;
}

// The largest magnitude of one chunk (not-a-number samples passed over).
template <typename F> [[gnu::always_inline]] inline float chunkPeak(const float* left, const float* right) noexcept
{
    constexpr int L = lanes::count<F>;
    // From zero, which no sample that is not a number can replace.
    F a{}, b{};
    for (int k = 0; k < kChunk; k += 2 * L)
    {
        a = lanes::largest(a, lanes::magnitudeAt<F>(left + k));
        b = lanes::largest(b, lanes::magnitudeAt<F>(left + k + L));
    }
    if (right != nullptr)
        for (int k = 0; k < kChunk; k += 2 * L)
        {
            a = lanes::largest(a, lanes::magnitudeAt<F>(right + k));
            b = lanes::largest(b, lanes::magnitudeAt<F>(right + k + L));
        }
    return lanes::largestLane(lanes::largest(a, b));
}

// The rule over n samples, a chunk at a time where nothing can happen inside it: a
// quiet chunk only counts on (and may leave the detector armed at its end, as the rule
// would at its next sample); a loud chunk in which the detector cannot arm only moves
// the last loud sample. Every other chunk, and what is left at the end, goes through
// the rule sample by sample.
template <typename F>
[[gnu::always_inline]] inline int detectWith(State& s, const Rule& rule, const float* left, const float* right, int n,
                                             int* onsets) noexcept
{
    int count = 0;
    int i = 0;
    for (; i + kChunk <= n; i += kChunk)
    {
        const float peak = chunkPeak<F>(left + i, right != nullptr ? right + i : nullptr);
        if (!(peak >= rule.threshold))
        {
            s.quiet = std::min(s.quiet + kChunk, kSaturated);
            s.since = std::min(s.since + kChunk, kSaturated);
            if (!s.armed && s.quiet >= rule.quietSamples && s.since >= rule.holdoffSamples)
                s.armed = true;
            continue;
        }
        if (!s.armed && (s.quiet + kChunk - 1 < rule.quietSamples || s.since + kChunk - 1 < rule.holdoffSamples))
        {
            int last = kChunk - 1;
            while (!isLoud(left, right, i + last, rule.threshold))
                --last;
            s.quiet = kChunk - 1 - last;
            s.since = std::min(s.since + kChunk, kSaturated);
            continue;
        }
        count = bySamples(s, rule, left, right, i, i + kChunk, onsets, count);
    }
    return bySamples(s, rule, left, right, i, n, onsets, count);
}

int detectPlain(State& s, const Rule& rule, const float* left, const float* right, int n, int* onsets) noexcept
{
    return detectWith<lanes::Float4>(s, rule, left, right, n, onsets);
}

PULSANE_TARGET_AVX2 int detectAvx2(State& s, const Rule& rule, const float* left, const float* right, int n,
                                   int* onsets) noexcept
{
    return detectWith<lanes::Float8>(s, rule, left, right, n, onsets);
}

int samplesIn(double seconds, double rate) noexcept
{
    return static_cast<int>(std::clamp(std::round(seconds * rate), 1.0, static_cast<double>(kSaturated)));
}
} // namespace

void TransientDetector::setSampleRate(double sampleRate) noexcept
{
    rate = sampleRate;
    configured = false;
}

void TransientDetector::configure(float newThresholdDb, float newHoldoffMs) noexcept
{
    if (configured && newThresholdDb == thresholdDb && newHoldoffMs == holdoffMs)
        return;
    thresholdDb = newThresholdDb;
    holdoffMs = newHoldoffMs;
    threshold = static_cast<float>(std::pow(10.0, static_cast<double>(thresholdDb) / 20.0));
    quietSamples = samplesIn(static_cast<double>(kQuietSeconds), rate);
    holdoffSamples = samplesIn(static_cast<double>(holdoffMs) * 0.001, rate);
    configured = true;
}

void TransientDetector::rearm() noexcept
{
    state = State{};
}

int TransientDetector::detect(const float* left, const float* right, int n, int* onsets) noexcept
{
    if (right == left)
        right = nullptr;
    const Rule rule{threshold, quietSamples, holdoffSamples};
    if (engineRunsAvx2())
        return detectAvx2(state, rule, left, right, n, onsets);
    return detectPlain(state, rule, left, right, n, onsets);
}

int TransientDetector::detectBySamples(const float* left, const float* right, int n, int* onsets) noexcept
{
    if (right == left)
        right = nullptr;
    return bySamples(state, Rule{threshold, quietSamples, holdoffSamples}, left, right, 0, n, onsets, 0);
}
} // namespace morlane
