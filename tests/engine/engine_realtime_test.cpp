#include "engine/engine_test_rig.h"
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
            std::mt19937 random(11);
            const float nan = std::numeric_limits<float>::quiet_NaN();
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

    morlane::test::VariedBlocks blocks;
    bool finite = true;
    for (int b = 0; b < 3000; ++b)
        finite = blocks.run(rig, b) && finite;
    stop.store(true);
    editor.join();

    EXPECT_TRUE(finite);
    if (!morlane::test::detectorIsActive())
        GTEST_SKIP() << "sanitizer build: allocation and lock counting compiled out (blocks still ran)";
    EXPECT_EQ(blocks.total.allocations, 0);
    EXPECT_EQ(blocks.total.locks, 0);
}
} // namespace
