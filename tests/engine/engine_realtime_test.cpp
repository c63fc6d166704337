#include "engine_test_rig.h"
#include "support/engine/realtime_detector.h"
#include "support/engine/varied_blocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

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
// Blocks with 64 note-ons each, most of them choosing patterns (a storm of pattern
// switches, one every few samples, and restarts), read from host MIDI on the audio
// thread, in every trigger mode, with one shot on and off and a sidechain full of
// transients: still nothing that allocates, locks or waits.
TEST(EngineRealtime, NotesAndTransientsNeverAllocateLockOrWait)
{
    EngineRig rig(48000.0, 512);
    for (int p = 0; p < morlane::kNumPatterns; ++p)
        rig.sequencerData.patternLength[p].store(static_cast<float>(1 + 5 * p));
    morlane::test::VariedBlocks blocks;
    rig.playHead = &blocks.head;

    std::vector<float> sidechain(4096);
    std::mt19937 random(3);
    for (auto& sample : sidechain)
        sample = random() % 97 == 0 ? 0.9f : 0.0f;

    bool finite = true;
    int triggers = 0;
    for (int b = 0; b < 1500; ++b)
    {
        // Made before the watched block: filling a MidiBuffer allocates.
        juce::MidiBuffer midi;
        for (int k = 0; k < 64; ++k)
        {
            const int note = k % 4 == 0 ? 60 + k % 12 : 36 + static_cast<int>(random() % 8);
            midi.addEvent(juce::MidiMessage::noteOn(1 + k % 16, note, static_cast<juce::uint8>(1 + random() % 127)),
                          static_cast<int>(random() % 600));
        }
        rig.triggers.mode = static_cast<morlane::TriggerMode>(b / 7 % 3);
        rig.triggers.oneShot = b / 21 % 2 == 1;
        rig.triggers.holdoffMs = 10.0f + static_cast<float>(b % 40);
        rig.sidechain = b % 2 == 0 ? morlane::SidechainInput{sidechain.data(), nullptr} : morlane::SidechainInput{};
        finite = blocks.run(b,
                            [&](juce::AudioBuffer<float>& buffer)
                            {
                                rig.events.fill(midi);
                                rig.process(buffer);
                            }) &&
                 finite;
        triggers += rig.report.triggers;
    }

    EXPECT_TRUE(finite);
    EXPECT_GT(triggers, 1000);
    if (!morlane::test::detectorIsActive())
        GTEST_SKIP() << "sanitizer build: allocation and lock counting compiled out (blocks still ran)";
    EXPECT_EQ(blocks.total.allocations, 0);
    EXPECT_EQ(blocks.total.locks, 0);
}
} // namespace
