/*
 * Runs 3000 audio blocks through the processor while a second thread rewrites steps, pattern
 * lengths and parameters. Each block gets its own transport position and input, is processed
 * inside a watched region whose counts add to running totals, and is then checked for finite
 * output. The totals are judged once the editor thread has joined.
 */
#include "core/engine_test_rig.h"
#include "support/realtime_detector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

namespace
{
using morlane::test::EngineRig;
using morlane::test::WatchedRegion;

// The audio thread runs varied blocks under a moving transport while an editor thread edits
// steps and pattern lengths and sweeps every parameter. Nothing on the audio thread may
// allocate, lock or wait. (In sanitizer builds the counting is compiled out; the run then
// still gives the thread sanitizer the concurrent traffic to check.)
TEST(EngineRealtime, ProcessBlockNeverAllocatesLocksOrWaits)
{
    EngineRig rig(48000.0, 512);
    auto& processor = rig.processor;
    auto& data = processor.sequencerData;

    std::atomic<bool> stop{false};
    std::thread editor(
        [&]
        {
            // Fixed seeds repeat the same sequence of draws on each run, though how the two
            // threads interleave still varies.
            std::mt19937 random(11);
            const float nan = std::numeric_limits<float>::quiet_NaN();
            // Zero, negative, NaN and 100, beyond the 32 steps edited here, make the engine cope
            // with lengths that are no usable step count.
            const float oddLengths[] = {0.0f, -4.0f, nan, 3.0f, 1.0f, 32.0f, 100.0f, 16.0f};
            const juce::String* ids[] = {&morlane::kParameter_PatternNumber,  &morlane::kParameter_SequencerRateN,
                                         &morlane::kParameter_SequencerRateD, &morlane::kParameter_SequencerSwing,
                                         &morlane::kParameter_EnvelopeShape,  &morlane::kParameter_EnvelopeLag,
                                         &morlane::kParameter_EnvelopeDepth};
            int round = 0;
            while (!stop.load())
            {
                const int pattern = static_cast<int>(random() % 8);
                const int step = static_cast<int>(random() % 32);
                const int lane = static_cast<int>(random() % 4);
                // Spans -1 to about 5.66 (999 / 150 - 1), so values fall below 0 and above 1.
                const float value = static_cast<float>(random() % 1000) / 150.0f - 1.0f;
                data.stepValues[pattern][lane][step].store(round % 97 == 0 ? nan : value);
                if (round % 13 == 0)
                    data.patternLength[random() % 8].store(oddLengths[random() % 8]);
                if (round % 5 == 0)
                {
                    auto* parameter = processor.parameters.getParameter(*ids[random() % 7]);
                    parameter->setValueNotifyingHost(static_cast<float>(random() % 1001) / 1000.0f);
                }
                ++round;
                std::this_thread::yield();
            }
        });

    // Sized for the largest block below, so each block's buffer can refer to this memory instead
    // of owning its own.
    juce::AudioBuffer<float> storage(2, 4096);
    std::mt19937 random(5);
    std::int64_t time = 0;
    double ppq = -2.0;
    bool playing = true;
    morlane::test::RealtimeCounts total;
    bool finite = true;
    for (int b = 0; b < 3000; ++b)
    {
        // Includes an empty block and sizes above the 512 given to the rig; 512 is listed twice
        // and so drawn twice as often.
        const int sizes[] = {1, 7, 64, 256, 512, 512, 480, 1000, 2048, 4096, 0, 33};
        const int n = sizes[random() % 12];
        // Block 0 already toggles, so the first 97 blocks run stopped and playback starts at block
        // 97.
        if (b % 97 == 0)
            playing = !playing;
        if (b % 61 == 0)
        {
            // A draw of 0 moves back 50000 samples, the largest draw forward 149999.
            time += static_cast<std::int64_t>(random() % 200000) - 50000; // jumps, backwards too
            ppq = static_cast<double>(time) / 24000.0;
        }
        rig.head.info.setIsPlaying(playing);
        // The reported tempo runs from 60 to 240 bpm with an occasional 0, while the position
        // keeps advancing at 24000 samples per quarter, which is 120 bpm at 48 kHz.
        rig.head.info.setBpm(b % 211 == 0 ? 0.0 : 60.0 + static_cast<double>(b % 7) * 30.0);
        rig.head.info.setTimeInSamples(time);
        rig.head.info.setPpqPosition(ppq);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                storage.setSample(c, i, std::sin(0.01f * static_cast<float>(i + b)));
        juce::AudioBuffer<float> buffer(storage.getArrayOfWritePointers(), 2, n);
        {
            // The inner scope holds the processing call alone, keeping the test's input filling
            // and output checks out of the counts.
            WatchedRegion region;
            processor.processBlock(buffer, rig.midi);
            const auto counts = region.counts();
            total.allocations += counts.allocations;
            total.locks += counts.locks;
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                finite = finite && std::isfinite(buffer.getSample(c, i));
        time += n;
        ppq += static_cast<double>(n) / 24000.0;
    }
    // Joined before any result is judged: the skip below returns early, and destroying a thread
    // that is still joinable terminates the program.
    stop.store(true);
    editor.join();

    // Comes before the skip so that sanitizer builds check it as well.
    EXPECT_TRUE(finite);
    if (!morlane::test::detectorIsActive())
        GTEST_SKIP() << "sanitizer build: allocation and lock counting compiled out (blocks still ran)";
    EXPECT_EQ(total.allocations, 0);
    EXPECT_EQ(total.locks, 0);
}
} // namespace
