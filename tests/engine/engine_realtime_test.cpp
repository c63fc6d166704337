#include "engine_test_rig.h"
#include "support/engine/realtime_detector.h"
#include "support/engine/varied_blocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

namespace
{
using morlane::test::EngineRig;

// The audio thread runs varied blocks under a moving transport while an editor thread edits
// steps and pattern lengths and sweeps every parameter. Nothing on the audio thread may
// allocate, lock or wait. (In sanitizer builds the counting is compiled out; the run then
// still gives the thread sanitizer the concurrent traffic to check.)
TEST(EngineRealtime, ProcessBlockNeverAllocatesLocksOrWaits)
{
    EngineRig rig(48000.0, 512);
    auto& data = rig.sequencerData;
    morlane::test::VariedBlocks blocks;
    rig.playHead = &blocks.head;

    std::atomic<bool> stop{false};
    std::thread editor(
        [&]
        {
            std::mt19937 random(11);
            const float nan = std::numeric_limits<float>::quiet_NaN();
            const float oddLengths[] = {0.0f, -4.0f, nan, 3.0f, 1.0f, 32.0f, 100.0f, 16.0f};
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
                    // Anywhere in the parameter's range, as automation moves it.
                    const auto index = static_cast<size_t>(random() % morlane::kNumParameters);
                    const auto& definition = morlane::kParameterTable[index];
                    const float share = static_cast<float>(random() % 1001) / 1000.0f;
                    rig.parameters[index].store(definition.minimum + share * (definition.maximum - definition.minimum));
                }
                ++round;
                std::this_thread::yield();
            }
        });

    bool finite = true;
    for (int b = 0; b < 3000; ++b)
        finite = blocks.run(b, [&rig](juce::AudioBuffer<float>& buffer) { rig.process(buffer); }) && finite;
    stop.store(true);
    editor.join();

    EXPECT_TRUE(finite);
    if (!morlane::test::detectorIsActive())
        GTEST_SKIP() << "sanitizer build: allocation and lock counting compiled out (blocks still ran)";
    EXPECT_EQ(blocks.total.allocations, 0);
    EXPECT_EQ(blocks.total.locks, 0);
}
} // namespace
