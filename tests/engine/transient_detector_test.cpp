#include "engine/cpu_features.h"
#include "engine/transient_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace
{
using morlane::TransientDetector;

constexpr double kRate = 48000.0;
constexpr float kPi = 3.14159265f;

TransientDetector detectorAt(double rate, float thresholdDb = -24.0f, float holdoffMs = 50.0f)
{
    TransientDetector detector;
    detector.setSampleRate(rate);
    detector.configure(thresholdDb, holdoffMs);
    return detector;
}

// The onsets of a whole signal, taken in blocks of `block` samples.
std::vector<int> onsetsOf(TransientDetector& detector, const std::vector<float>& left, const std::vector<float>* right,
                          int block = 512)
{
    std::vector<int> found;
    std::vector<int> onsets(static_cast<size_t>(block));
    const int n = static_cast<int>(left.size());
    for (int at = 0; at < n; at += block)
    {
        const int length = std::min(block, n - at);
        const int count =
            detector.detect(left.data() + at, right != nullptr ? right->data() + at : nullptr, length, onsets.data());
        for (int k = 0; k < count; ++k)
            found.push_back(at + onsets[static_cast<size_t>(k)]);
    }
    return found;
}

// Two bars at 120 bpm: a kick on every beat (its pitch falling from 150 to 50 Hz, its
// level from `kickLevels`, ringing for `decay` seconds as its time constant) and a closed
// hi-hat (a burst of noise, 15 ms) on every eighth note, 30 dB below the loudest kick.
struct DrumLoop
{
    std::vector<float> left, right;
    std::vector<int> kicks;
};

DrumLoop drumLoop(const std::vector<float>& kickLevels, float decay)
{
    const int beat = static_cast<int>(kRate / 2.0);
    const int beats = static_cast<int>(kickLevels.size());
    DrumLoop loop;
    loop.left.assign(static_cast<size_t>(beats * beat), 0.0f);
    std::minstd_rand noise(3);
    const float hat = std::pow(10.0f, -30.0f / 20.0f);
    for (int b = 0; b < beats; ++b)
    {
        const int start = b * beat;
        loop.kicks.push_back(start);
        float phase = 0.0f;
        for (int i = 0; start + i < static_cast<int>(loop.left.size()); ++i)
        {
            const float t = static_cast<float>(i / kRate);
            phase += 2.0f * kPi * (50.0f + 100.0f * std::exp(-t / 0.03f)) / static_cast<float>(kRate);
            loop.left[static_cast<size_t>(start + i)] +=
                kickLevels[static_cast<size_t>(b)] * std::exp(-t / decay) * std::sin(phase);
        }
        for (const int hatStart : {start, start + beat / 2})
            for (int i = 0; i < static_cast<int>(0.015 * kRate) * 4; ++i)
            {
                const float t = static_cast<float>(i / kRate);
                const float white = static_cast<float>(noise()) / static_cast<float>(noise.max()) * 2.0f - 1.0f;
                loop.left[static_cast<size_t>(hatStart + i)] += hat * std::exp(-t / 0.015f) * white;
            }
    }
    // The right channel: the same kit a little quieter, as a stereo mix would place it.
    loop.right = loop.left;
    for (float& sample : loop.right)
        sample *= 0.8f;
    return loop;
}

TEST(TransientDetector, EveryKickOfADrumLoopTriggersOnceAndTheHiHatsNever)
{
    struct Case
    {
        const char* name;
        std::vector<float> kickLevels;
        float decay;
    };
    const Case cases[] = {
        {"short kicks", {1, 1, 1, 1, 1, 1, 1, 1}, 0.05f},
        // Above the threshold for a third of a second, past the hold-off.
        {"long kicks", {1, 1, 1, 1, 1, 1, 1, 1}, 0.12f},
        {"accents", {1, 0.5f, 0.7f, 0.35f, 1, 0.5f, 0.7f, 0.35f}, 0.08f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DrumLoop loop = drumLoop(c.kickLevels, c.decay);
        for (const bool stereo : {true, false})
        {
            TransientDetector detector = detectorAt(kRate);
            const auto onsets = onsetsOf(detector, loop.left, stereo ? &loop.right : nullptr);
            ASSERT_EQ(onsets.size(), loop.kicks.size());
            std::printf("[ figures  ] %s, %s: trigger minus kick onset, samples at 48 kHz:", c.name,
                        stereo ? "stereo" : "mono");
            for (size_t k = 0; k < onsets.size(); ++k)
            {
                const int lateBy = onsets[k] - loop.kicks[k];
                std::printf(" %d", lateBy);
                EXPECT_GE(lateBy, 0);
                EXPECT_LE(lateBy, 48) << "kick " << k << ": within a millisecond of its start";
            }
            std::printf("\n");
        }
    }

    // 40 dB down the threshold is below the hi-hats: the offbeat ones trigger as well (those
    // on the beat fall inside the kick's).
    const DrumLoop loop = drumLoop({1, 1, 1, 1}, 0.03f);
    TransientDetector sensitive = detectorAt(kRate, -40.0f);
    const auto onsets = onsetsOf(sensitive, loop.left, &loop.right);
    ASSERT_EQ(onsets.size(), 8u);
    for (size_t k = 0; k < onsets.size(); ++k)
        EXPECT_NEAR(onsets[k], static_cast<int>(k) * 12000, 48) << "onset " << k;
}

TEST(TransientDetector, HoldOffSpacesTheOnsets)
{
    // Clicks every 40 ms, each one sample loud.
    std::vector<float> clicks(static_cast<size_t>(kRate * 0.4), 0.0f);
    std::vector<int> at;
    for (int k = 0; k < 10; ++k)
    {
        at.push_back(k * 1920);
        clicks[static_cast<size_t>(k * 1920)] = k % 2 == 0 ? 0.5f : -0.5f;
    }
    struct Case
    {
        float holdoffMs;
        std::vector<int> clicksTaken;
    };
    for (const Case& c : {Case{10.0f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, Case{50.0f, {0, 2, 4, 6, 8}},
                          Case{80.0f, {0, 2, 4, 6, 8}}, Case{81.0f, {0, 3, 6, 9}}, Case{1000.0f, {0}}})
    {
        SCOPED_TRACE(testing::Message() << "hold-off " << c.holdoffMs << " ms");
        TransientDetector detector = detectorAt(kRate, -24.0f, c.holdoffMs);
        std::vector<int> expected;
        for (const int k : c.clicksTaken)
            expected.push_back(at[static_cast<size_t>(k)]);
        EXPECT_EQ(onsetsOf(detector, clicks, nullptr, 333), expected);
    }

    // The threshold: a click just below it is quiet, one at it loud.
    TransientDetector detector = detectorAt(kRate, -12.0f);
    const float threshold = detector.getThreshold();
    EXPECT_NEAR(threshold, 0.2512f, 1e-4f);
    std::vector<float> pair(4000, 0.0f);
    pair[10] = std::nextafter(threshold, 0.0f);
    pair[3000] = -threshold;
    EXPECT_EQ(onsetsOf(detector, pair, nullptr), std::vector<int>{3000});
}

// Segments of silence, quiet and loud noise, tones near the threshold, single clicks,
// and samples that are not numbers or infinite; and full-scale bursts followed, a sample
// or two either side of the quiet time or of the hold-off, by another burst: where the
// detector arms just before a loud sample.
std::vector<float> roughSignal(std::mt19937& random, int n, const TransientDetector& detector)
{
    std::vector<float> signal(static_cast<size_t>(n), 0.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int i = 0;
    while (i < n)
    {
        int length = std::min(n - i, 1 + static_cast<int>(random() % 3000));
        const int kind = static_cast<int>(random() % 7);
        const float level = std::pow(10.0f, -static_cast<float>(random() % 70) / 20.0f);
        if (kind == 6)
        {
            const int burst = 1 + static_cast<int>(random() % 200);
            const int wait = random() % 2 == 0 ? detector.getQuietSamples() : detector.getHoldoffSamples() - burst;
            const int gap = std::max(0, wait + static_cast<int>(random() % 5) - 2);
            length = std::min(n - i, burst + gap + 1);
            for (int j = 0; j < length; ++j)
                signal[static_cast<size_t>(i + j)] = j < burst || j == burst + gap ? (j % 2 == 0 ? 1.0f : -1.0f) : 0.0f;
        }
        else
            for (int j = 0; j < length; ++j)
            {
                float value = 0.0f;
                if (kind == 1 || kind == 2)
                    value = level * unit(random);
                else if (kind == 3)
                    value = level * std::sin(0.02f * static_cast<float>(j));
                else if (kind == 4 && j == 0)
                    value = level;
                signal[static_cast<size_t>(i + j)] = value;
            }
        i += length;
    }
    for (int k = 0; k < n / 5000; ++k)
        signal[random() % static_cast<size_t>(n)] =
            k % 3 == 0
                ? std::numeric_limits<float>::quiet_NaN()
                : (k % 3 == 1 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::quiet_NaN());
    return signal;
}

TEST(TransientDetector, TheFastPathFindsWhatTheRuleFindsSampleBySample)
{
    std::mt19937 random(21);
    const int n = 200000;
    for (int round = 0; round < 36; ++round)
    {
        const double rates[] = {1000.0, 22050.0, 48000.0, 192000.0};
        const double rate = rates[round % 4];
        const float thresholdDb = -static_cast<float>(random() % 61);
        const float holdoffMs = 10.0f + static_cast<float>(random() % 300);
        const int channels = round % 3; // 0: mono, 1: stereo, 2: the same channel twice
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << rate << " Hz, " << thresholdDb << " dB, "
                                        << holdoffMs << " ms, channels " << channels);
        TransientDetector reference = detectorAt(rate, thresholdDb, holdoffMs);
        const auto left = roughSignal(random, n, reference);
        const auto right = channels == 1 ? roughSignal(random, n, reference) : left;
        const auto* second = channels == 0 ? nullptr : &right;

        std::vector<int> onsets(static_cast<size_t>(n));
        const int count =
            reference.detectBySamples(left.data(), second != nullptr ? second->data() : nullptr, n, onsets.data());
        const std::vector<int> expected(onsets.begin(), onsets.begin() + count);

        for (const bool avx2 : {true, false})
        {
            if (avx2 && !morlane::cpuHasAvx2())
                continue;
            morlane::chooseAvx2Loops(avx2);
            TransientDetector fast = detectorAt(rate, thresholdDb, holdoffMs);
            std::vector<int> found;
            for (int at = 0; at < n;)
            {
                const int length = std::min(n - at, 1 + static_cast<int>(random() % 700));
                const int k = fast.detect(left.data() + at, second != nullptr ? second->data() + at : nullptr, length,
                                          onsets.data());
                for (int j = 0; j < k; ++j)
                    found.push_back(at + onsets[static_cast<size_t>(j)]);
                at += length;
            }
            EXPECT_EQ(found, expected) << (avx2 ? "AVX2 loops" : "plain loops");
        }
        morlane::chooseAvx2Loops(true);
    }
}
// A burst (within a chunk of the fast path or over several), then a click as the
// detector arms again (a sample early, on time, a sample late), with the burst at every
// position in a chunk and the quiet time (at sample rates giving every length modulo a
// chunk) or the hold-off deciding.
TEST(TransientDetector, TheFastPathArmsAtTheSampleTheRuleDoes)
{
    for (int k = 0; k < 128; ++k)
        for (const bool quietDecides : {true, false})
            for (int start = 0; start < 130; ++start)
                for (int early = -1; early <= 1; ++early)
                    for (const int burst : {100, 300})
                    {
                        const double rate = quietDecides ? 48000.0 + 50.0 * k : kRate;
                        const float holdoffMs = quietDecides ? 10.0f : 30.0f + 0.0208f * static_cast<float>(k);
                        TransientDetector reference = detectorAt(rate, -24.0f, holdoffMs);
                        TransientDetector fast = detectorAt(rate, -24.0f, holdoffMs);
                        const int wait = std::max(reference.getQuietSamples(), reference.getHoldoffSamples() - burst);
                        const int n = start + burst + wait + 200;
                        std::vector<float> signal(static_cast<size_t>(n), 0.0f);
                        for (int j = 0; j < burst; ++j)
                            signal[static_cast<size_t>(start + j)] = j % 2 == 0 ? 0.9f : -0.9f;
                        signal[static_cast<size_t>(start + burst + wait + early)] = 0.9f;
                        std::vector<int> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
                        const int expected = reference.detectBySamples(signal.data(), nullptr, n, a.data());
                        ASSERT_EQ(expected, early < 0 ? 1 : 2);
                        ASSERT_EQ(fast.detect(signal.data(), nullptr, n, b.data()), expected)
                            << rate << " Hz, hold-off " << holdoffMs << ", burst at " << start << ", click " << early;
                        ASSERT_EQ(b[1], a[1]);
                    }
}
} // namespace
