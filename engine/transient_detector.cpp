#include "engine/transient_detector.h"

#include "engine/cpu_features.h"
#include "engine/float_lanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The vector helpers are always inlined (see float_lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace morlane
{
namespace
{
constexpr int kSaturated = 1 << 30;
// Samples the fast path looks at as one (the same for both loop widths: the rule's
// results do not depend on it).
constexpr int kChunk = 128;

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

// The offset in a chunk of its last loud sample, or -1 when it has none: each lane keeps
// one more than the position of its last loud sample (0 for none).
template <typename F>
[[gnu::always_inline]] inline int chunkLastLoud(const float* left, const float* right, float threshold) noexcept
{
    constexpr int L = lanes::count<F>;
    const F t = lanes::broadcast<F>(threshold);
    F last{};
    F position = lanes::ramp<F>() + 1.0f;
    for (int k = 0; k < kChunk; k += L)
    {
        auto loud = t <= lanes::magnitudeAt<F>(left + k);
        if (right != nullptr)
            loud |= t <= lanes::magnitudeAt<F>(right + k);
        last = lanes::largest(last, lanes::fromBits<F>(loud & lanes::bits(position)));
        position += static_cast<float>(L);
    }
    return static_cast<int>(lanes::largestLane(last)) - 1;
}

// The offset in a chunk of its first loud sample, or kChunk when it has none: each lane
// keeps the position of its first loud sample (kChunk for none).
template <typename F>
[[gnu::always_inline]] inline int chunkFirstLoud(const float* left, const float* right, float threshold) noexcept
{
    constexpr int L = lanes::count<F>;
    const F t = lanes::broadcast<F>(threshold);
    const F none = lanes::broadcast<F>(static_cast<float>(kChunk));
    F first = none;
    F position = lanes::ramp<F>() + static_cast<float>(kChunk - L);
    for (int k = kChunk - L; k >= 0; k -= L)
    {
        auto loud = t <= lanes::magnitudeAt<F>(left + k);
        if (right != nullptr)
            loud |= t <= lanes::magnitudeAt<F>(right + k);
        first = lanes::select<F>(loud, lanes::smaller(position, first), first);
        position -= static_cast<float>(L);
    }
    // The smallest lane.
    float result = first[0];
    for (int lane = 1; lane < L; ++lane)
        result = std::min(result, first[lane]);
    return static_cast<int>(result);
}

// The rule's state as positions among the samples of one call (from its first): the
// last loud sample, the last onset, and from where a disarmed detector is armed, which
// depends only on those two. Being armed is then a matter of position, and a chunk of
// samples that are all quiet changes nothing.
struct Positions
{
    bool armed;
    std::int64_t lastLoud;  // the quiet count before sample i is i - lastLoud - 1
    std::int64_t lastOnset; // samples since the onset, at sample i: i - lastOnset
    std::int64_t armAt;

    Positions(const State& s, const Rule& rule) noexcept
        : armed(s.armed), lastLoud(-1 - static_cast<std::int64_t>(s.quiet)), lastOnset(-s.since)
    {
        update(rule);
    }

    void update(const Rule& rule) noexcept
    {
        armAt = std::max(lastLoud + 1 + rule.quietSamples, lastOnset + rule.holdoffSamples);
    }

    // The rule at sample i; true at an onset.
    bool advance(bool loud, std::int64_t i, const Rule& rule) noexcept
    {
        armed = armed || i >= armAt;
        if (!loud)
            return false;
        const bool onset = armed;
        if (onset)
        {
            armed = false;
            lastOnset = i;
        }
        lastLoud = i;
        update(rule);
        return onset;
    }

    // The counts after n samples.
    State after(std::int64_t n) const noexcept
    {
        return State{armed || n >= armAt, static_cast<int>(std::min<std::int64_t>(n - lastLoud - 1, kSaturated)),
                     static_cast<int>(std::min<std::int64_t>(n - lastOnset, kSaturated))};
    }
};

int byPositions(Positions& p, const Rule& rule, const float* left, const float* right, int begin, int end, int* onsets,
                int count) noexcept
{
    for (int i = begin; i < end; ++i)
        if (p.advance(isLoud(left, right, i, rule.threshold), i, rule))
            onsets[count++] = i;
    return count;
}

// The rule over n samples, a chunk at a time where nothing can happen inside it: a quiet
// chunk changes nothing; while the detector cannot arm within a chunk only where its last
// loud sample is matters. In a loud stretch that is the chunk's last sample; chunks whose
// last sample is quiet are left unread while the detector cannot arm, the last loud
// sample known so far standing for theirs (which can only make the detector look
// closer), and are read, from the latest back, once it matters: before a chunk where the
// detector might arm, and at the end of the call. An armed chunk with a loud sample has
// its onset at the first; the rest of it, and every other chunk where the detector may
// arm, and what is left at the end, goes through the rule sample by sample.
template <typename F>
[[gnu::always_inline]] inline int detectWith(State& s, const Rule& rule, const float* left, const float* right, int n,
                                             int* onsets) noexcept
{
    constexpr int K = kChunk;
    Positions p(s, rule);
    int unread = -1; // the first of the chunks left unread, up to the current one
    const auto readUnread = [&](int end)
    {
        for (int c = end - K; unread >= 0 && c >= unread; c -= K)
        {
            const float* l = left + c;
            const float* r = right != nullptr ? right + c : nullptr;
            if (chunkPeak<F>(l, r) >= rule.threshold)
            {
                p.lastLoud = c + chunkLastLoud<F>(l, r, rule.threshold);
                p.update(rule);
                break;
            }
        }
        unread = -1;
    };
    int count = 0;
    int i = 0;
    while (i + K <= n)
    {
        const float* l = left + i;
        const float* r = right != nullptr ? right + i : nullptr;
        if (!p.armed && i + K - 1 < p.armAt)
        {
            // It cannot arm here: only the last loud sample counts.
            if (isLoud(l, r, K - 1, rule.threshold))
            {
                p.lastLoud = i + K - 1;
                p.update(rule);
                unread = -1;
            }
            else if (unread < 0)
                unread = i;
            i += K;
            continue;
        }
        if (unread >= 0)
        {
            readUnread(i); // then this chunk again, with the last loud sample known
            continue;
        }
        if (chunkPeak<F>(l, r) >= rule.threshold)
        {
            p.armed = p.armed || i >= p.armAt;
            if (!p.armed)
                count = byPositions(p, rule, left, right, i, i + K, onsets, count); // it may arm in here
            else
            {
                // Armed: the first loud sample is the onset; after it, unless the
                // detector can arm again within the chunk, only the last loud sample counts.
                const int first = i + chunkFirstLoud<F>(l, r, rule.threshold);
                p.advance(true, first, rule);
                onsets[count++] = first;
                if (i + K - 1 < p.armAt)
                {
                    p.lastLoud =
                        i + (isLoud(l, r, K - 1, rule.threshold) ? K - 1 : chunkLastLoud<F>(l, r, rule.threshold));
                    p.update(rule);
                }
                else
                    count = byPositions(p, rule, left, right, first + 1, i + K, onsets, count);
            }
        }
        i += K;
    }
    readUnread(i);
    count = byPositions(p, rule, left, right, i, n, onsets, count);
    s = p.after(n);
    return count;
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

void TransientDetector::reconfigure(float newThresholdDb, float newHoldoffMs) noexcept
{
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
