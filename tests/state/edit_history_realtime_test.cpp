#include "engine/envelope_engine.h"
#include "engine/host_position.h"
#include "engine/transport_follower.h"
#include "state/edit_history.h"
#include "support/engine/realtime_detector.h"
#include "support/engine/varied_blocks.h"
#include "support/state/bare_instance.h"
#include "support/state/state_snapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace
{
using morlane::EditHistory;

// Undo and redo store the values back one atomic store at a time, as edits do:
// an editor thread running through the history as fast as it can, preset-like
// steps with parameters among them, never makes the audio thread allocate,
// lock or wait, and the audio stays finite throughout.
TEST(EditHistoryRealtime, AnUndoStormWhileAudioRunsLeavesTheAudioThreadAlone)
{
    testing_support::BareInstance instance;
    auto& history = instance.editHistory;
    std::atomic<float> hostTempo{120.0f};
    morlane::EnvelopeEngine engine{instance.sequencerData, hostTempo, instance.currentStep};
    engine.prepare(48000.0, 512);
    morlane::TransportFollower transport;
    std::array<std::atomic<float>*, morlane::kNumParameters> parameters{};
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i] = instance.parameters.getRawParameterValue(morlane::kParameterTable[i].id);

    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread editor(
        [&]
        {
            std::mt19937 random(7);
            for (int step = 0; step < 40; ++step)
            {
                history.beginStep("Edit");
                const EditHistory::Recording recording(&history, step % 8 == 0);
                if (step % 8 == 0)
                    testing_support::setParameter(instance, morlane::kParameter_EnvelopeDepth,
                                                  static_cast<float>(random() % 200));
                const int pattern = static_cast<int>(random() % morlane::kNumPatterns);
                instance.sequencerData.patternLength[pattern].store(static_cast<float>(1 + random() % 32));
                for (auto& lane : instance.sequencerData.stepValues[pattern])
                    for (auto& value : lane)
                        value.store(static_cast<float>(random() % 100) / 100.0f);
            }
            while (!stop.load())
            {
                while (history.undo())
                {
                }
                while (history.redo())
                {
                }
                ++rounds;
            }
        });

    // The block callback as the plug-in's: the parameters and the play head read, then the engine.
    morlane::test::VariedBlocks blocks;
    const auto process = [&](juce::AudioBuffer<float>& buffer)
    {
        juce::ScopedNoDenormals noDenormals;
        morlane::ParameterValues values;
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = parameters[i]->load();
        const auto host = transport.follow(morlane::readHostPosition(&blocks.head), buffer.getNumSamples(), 48000.0);
        engine.process(buffer, 2, 2, host, values);
    };
    bool finite = true;
    for (int b = 0; b < 3000 || rounds.load() < 3; ++b)
        finite = blocks.run(b, process) && finite;
    stop.store(true);
    editor.join();

    EXPECT_TRUE(finite);
    if (!morlane::test::detectorIsActive())
        GTEST_SKIP() << "sanitizer build: allocation and lock counting compiled out (the storm still ran)";
    EXPECT_EQ(blocks.total.allocations, 0);
    EXPECT_EQ(blocks.total.locks, 0);
}
} // namespace
