#include "engine/audio_peaks.h"
#include "engine/cpu_features.h"
#include "engine_test_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

using morlane::AudioPeaks;

namespace
{
// A block spread evenly over the given steps, one run each (progress 0 to 1 within each).
struct Block
{
    Block(std::vector<int> stepsPlayed, int samplesPerStep)
    {
        for (int step : stepsPlayed)
        {
            runs.push_back({step, static_cast<int>(progress.size()), samplesPerStep});
            for (int i = 0; i < samplesPerStep; ++i)
                progress.push_back(static_cast<float>(i) / static_cast<float>(samplesPerStep));
        }
        left.assign(progress.size(), 0.0f);
        right.assign(progress.size(), 0.0f);
        outLeft.assign(progress.size(), 0.0f);
        outRight.assign(progress.size(), 0.0f);
    }
    void measure(AudioPeaks& peaks) const
    {
        const int runCount = static_cast<int>(runs.size());
        const int n = static_cast<int>(progress.size());
        peaks.measureInput(runs.data(), runCount, progress.data(), left.data(), right.data(), n);
        peaks.measureOutput(runs.data(), runCount, progress.data(), outLeft.data(), outRight.data(), n);
    }
    std::vector<morlane::StepRun> runs;
    std::vector<float> progress, left, right, outLeft, outRight;
};

constexpr int kSlotSamples = 64;
constexpr int kS = AudioPeaks::kSlotsPerStep;
constexpr int kStep = kS * kSlotSamples;

// Each slot holds the largest magnitude of the input (either channel) and of
// the output measured in it during the latest pass, with the pattern that
// played; a slot is published once per block it was measured in.
TEST(AudioPeaks, KeepsThePeaksOfEachSlotOfThePass)
{
    AudioPeaks peaks;
    peaks.watch(true); // as an open window does
    Block block({2, 3}, kStep);
    block.left[5] = -0.3f;                                  // step 2, slot 0
    block.right[kSlotSamples * 4 + 7] = 0.9f;               // step 2, slot 4
    block.outLeft[kStep + 3] = -1.5f;                       // step 3, slot 0
    block.outRight[kStep + (kS - 1) * kSlotSamples] = 3.0f; // step 3, last slot: kept at the maximum level

    peaks.beginBlock(true, 6);
    block.measure(peaks);
    EXPECT_EQ(peaks.read(2 * kS).writes, 0u) << "published only at the block's end";
    peaks.endBlock();

    const struct
    {
        int slot;
        float input, output;
    } expected[] = {{2 * kS, 0.3f, 0.0f},
                    {2 * kS + 4, 0.9f, 0.0f},
                    {2 * kS + 5, 0.0f, 0.0f},
                    {3 * kS, 0.0f, 1.5f},
                    {3 * kS + kS - 1, 0.0f, AudioPeaks::kMaxLevel}};
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.slot);
        const auto reading = peaks.read(e.slot);
        EXPECT_NEAR(reading.input, e.input, 1e-3f);
        EXPECT_NEAR(reading.output, e.output, 1e-3f);
        EXPECT_EQ(reading.pattern, 6);
        EXPECT_EQ(reading.writes, 1u);
    }
    EXPECT_EQ(peaks.read(0).pattern, -1) << "a slot never measured";
    EXPECT_EQ(peaks.getMeasuredBlocks(), 1u);

    // A new pass over step 2 replaces its peaks; the next block continues a slot it left open.
    Block quieter({2}, kStep);
    quieter.left[1] = 0.1f;
    peaks.beginBlock(true, 6);
    quieter.measure(peaks);
    peaks.endBlock();
    EXPECT_NEAR(peaks.read(2 * kS).input, 0.1f, 1e-3f);
    EXPECT_NEAR(peaks.read(2 * kS + 4).input, 0.0f, 1e-3f);
    EXPECT_EQ(peaks.read(2 * kS).writes, 2u);
    Block more({2}, kStep);
    more.left[2] = 0.05f;
    more.progress.assign(more.progress.size(),
                         (static_cast<float>(kS) - 0.5f) / static_cast<float>(kS)); // still in step 2's last slot
    more.left[10] = 0.7f;
    peaks.beginBlock(true, 6);
    more.measure(peaks);
    peaks.endBlock();
    EXPECT_NEAR(peaks.read(2 * kS + kS - 1).input, 0.7f, 1e-3f);
}

// The stretches of samples in one slot are found from the clock's runs and
// progress, a whole vector of samples at a time: whatever the lengths, and
// for both loops, each slot holds what a sample-by-sample pass gives, a pass
// beginning wherever the slot changes. Steps from 3.75 to 6000 samples long,
// swung; a pattern of one step passes it many times within one run.
TEST(AudioPeaks, EachSlotHoldsWhatASampleBySamplePassGives)
{
    const struct
    {
        float rate;
        double bpm;
        int denominator;
        double swing;
        int length;
        bool mono;
    } cases[] = {{48000.0f, 120.0, 16, 0.5, 4, false},
                 {44100.0f, 133.0, 32, 0.58, 5, true},
                 {8000.0f, 999.0, 64, 0.61, 1, false},
                 {1000.0f, 300.0, 32, 0.7, 3, true},
                 {1000.0f, 999.0, 64, 0.5, 2, false}};
    for (const bool avx2 : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.rate) + " Hz, " + juce::String(c.bpm) + " bpm, 1/" +
                         juce::String(c.denominator) + ", " + juce::String(c.length) + " steps, " +
                         (c.mono ? "mono" : "stereo") + (avx2 ? ", AVX2" : ", plain"));
            morlane::chooseAvx2Loops(avx2);
            morlane::StepClock clock;
            clock.setSampleRate(c.rate);
            std::mt19937 random(5);
            std::uniform_real_distribution<float> sample(-0.9f, 0.9f);
            AudioPeaks peaks;
            peaks.watch(true); // as an open window does
            std::vector<float> input(AudioPeaks::kSlots), output(AudioPeaks::kSlots);
            std::vector<bool> measured(AudioPeaks::kSlots);
            int previous = -1;
            double time = 0.0;
            for (int block = 0; block < 12; ++block)
            {
                const int n = 1 + static_cast<int>(random() % 1200);
                const morlane::HostPosition host{true, time * c.bpm / (60.0 * c.rate), c.bpm, time};
                clock.beginBlock(host, n, 1.0 / c.denominator, c.swing, c.length);
                std::vector<morlane::StepRun> runs(static_cast<size_t>(n));
                std::vector<float> progress(static_cast<size_t>(n)), left, right, outLeft, outRight;
                const int count = clock.render(runs.data(), progress.data(), n);
                for (const auto& run : std::vector(runs.begin(), runs.begin() + count))
                    for (int i = run.start; i < run.start + run.length; ++i)
                    {
                        left.push_back(sample(random));
                        right.push_back(c.mono ? left.back() : sample(random));
                        outLeft.push_back(sample(random));
                        outRight.push_back(c.mono ? outLeft.back() : sample(random));
                        // The reference, sample by sample.
                        const float at = progress[static_cast<size_t>(i)];
                        const int slot =
                            run.step * kS + std::min(static_cast<int>(at * static_cast<float>(kS)), kS - 1);
                        const auto k = static_cast<size_t>(slot);
                        const float in = std::max(std::abs(left.back()), std::abs(right.back()));
                        const float out = std::max(std::abs(outLeft.back()), std::abs(outRight.back()));
                        input[k] = slot == previous ? std::max(input[k], in) : in;
                        output[k] = slot == previous ? std::max(output[k], out) : out;
                        measured[k] = true;
                        previous = slot;
                    }
                time += n;
                peaks.beginBlock(true, 1);
                peaks.measureInput(runs.data(), count, progress.data(), left.data(), right.data(), n);
                peaks.measureOutput(runs.data(), count, progress.data(), outLeft.data(), outRight.data(), n);
                peaks.endBlock();
            }
            for (int slot = 0; slot < AudioPeaks::kSlots; ++slot)
            {
                const auto reading = peaks.read(slot);
                const auto k = static_cast<size_t>(slot);
                ASSERT_EQ(reading.writes != 0, measured[k]) << slot;
                ASSERT_NEAR(reading.input, input[k], 1.0f / 4095.0f) << slot;
                ASSERT_NEAR(reading.output, output[k], 1.0f / 4095.0f) << slot;
            }
        }
    morlane::chooseAvx2Loops(true);
}

// Nothing is measured or published while the host does not play, so the
// window can tell a stopped transport, nor while no window watches (the
// audio thread then does no work for it); damaged step numbers are passed over.
TEST(AudioPeaks, MeasuresOnlyWhileTheHostPlaysAndAWindowWatches)
{
    AudioPeaks peaks;
    Block block({0}, kStep);
    block.left.assign(block.left.size(), 0.5f);
    const auto measures = [&](bool playing)
    {
        const auto before = peaks.getMeasuredBlocks();
        peaks.beginBlock(playing, 0);
        block.measure(peaks);
        peaks.endBlock();
        return peaks.getMeasuredBlocks() != before;
    };
    EXPECT_FALSE(measures(true)) << "no window";
    peaks.watch(true);
    peaks.watch(true);
    peaks.watch(false);
    EXPECT_FALSE(measures(false)) << "stopped";
    EXPECT_EQ(peaks.read(0).writes, 0u);
    EXPECT_TRUE(measures(true)) << "one of two windows still watches";
    EXPECT_NEAR(peaks.read(0).input, 0.5f, 0.001f);
    peaks.watch(false);
    const auto published = peaks.read(0).writes;
    EXPECT_FALSE(measures(true)) << "the last window closed";
    EXPECT_EQ(peaks.read(0).writes, published);
    peaks.watch(true);

    AudioPeaks fresh;
    fresh.watch(true);
    Block damaged({-1, 40}, kStep);
    damaged.left.assign(damaged.left.size(), 0.5f);
    fresh.beginBlock(true, 0);
    damaged.measure(fresh);
    fresh.endBlock();
    for (int slot = 0; slot < AudioPeaks::kSlots; ++slot)
        ASSERT_EQ(fresh.read(slot).writes, 0u) << slot;
}

// Through the engine: a tone through a gate pattern leaves the input's level
// in every slot of the pass and the output's only where the gate is open. The
// right channel is louder; with a mono input it is not heard, nor measured.
TEST(AudioPeaks, TheEngineMeasuresTheInputAndTheOutputOfEverySlot)
{
    for (const auto& [inputs, level] : {std::pair{2, 0.8f}, std::pair{1, 0.5f}})
    {
        SCOPED_TRACE(inputs);
        morlane::test::EngineRig rig(48000.0, 512);
        rig.inputs = inputs;
        AudioPeaks peaks;
        peaks.watch(true); // as an open window does
        rig.engine.setPeaks(&peaks);
        rig.sequencerData.patternLength[0].store(4.0f);
        for (int s = 0; s < morlane::kMaxSteps; ++s)
            rig.setStep(0, s, s % 2 == 0 ? 1.0f : 0.0f, 1.0f, 0.0f, 5.0f);
        // 1/16 at 120 bpm: 6000 samples a step; two passes of the four steps.
        rig.run(morlane::test::blocksOf(512, 48000), [](int channel, std::int64_t i)
                { return (channel == 0 ? 0.5f : 0.8f) * std::sin(static_cast<float>(i) * 0.05f); });
        for (int step = 0; step < 4; ++step)
            for (int slot = 2; slot < kS; ++slot) // past the lag's edge
            {
                SCOPED_TRACE(juce::String(step) + "/" + juce::String(slot));
                const auto reading = peaks.read(step * kS + slot);
                EXPECT_EQ(reading.pattern, 0);
                EXPECT_NEAR(reading.input, level, 0.01f);
                EXPECT_NEAR(reading.output, step % 2 == 0 ? level : 0.0f, 0.01f);
            }
        EXPECT_EQ(peaks.read(4 * kS).writes, 0u) << "past the length";
    }
}
} // namespace
