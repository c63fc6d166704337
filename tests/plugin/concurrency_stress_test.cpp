#include "engine/parameter_table.h"
#include "engine/state_document.h"
#include "plugin/shell/processor.h"
#include "support/engine/realtime_detector.h"
#include "support/engine/temporary_home.h"
#include "support/engine/varied_blocks.h"
#include "support/ui/ui_events.h"
#include "ui/sequencer/pattern_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
using Processor = MorlaneTemplateAudioProcessor;

// The run is bounded by wall time, so a sanitizer build (many times slower) takes no longer
// than a release build; the floors make sure even a slow machine exercises every path.
constexpr auto kRunTime = std::chrono::milliseconds(1500);
constexpr int kMinStateRounds = 12;
constexpr int kMinAudioBlocks = 200;
constexpr int kMinEditorRounds = 200;

juce::MemoryBlock chunkOf(Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

juce::MemoryBlock bytes(const std::string& text)
{
    return juce::MemoryBlock(text.data(), text.size());
}

// Chunks a host might hand back damaged, built from a sound one: too short, of another
// format, cut off inside the text, not XML, a length field that lies, noise.
std::vector<juce::MemoryBlock> damagedChunks(const juce::MemoryBlock& sound)
{
    const std::string whole(static_cast<const char*>(sound.getData()), sound.getSize());
    auto withLength = [&](juce::uint32 length)
    {
        std::string s = whole;
        for (int i = 0; i < 4; ++i)
            s[size_t(4 + i)] = static_cast<char>((length >> (8 * i)) & 0xff);
        return bytes(s);
    };
    std::string otherMagic = whole;
    otherMagic[0] = 'X';
    std::mt19937 random(3);
    std::string noise(4096, '\0');
    for (auto& c : noise)
        c = static_cast<char>(random());
    const std::string header = whole.substr(0, 8);
    return {bytes(whole.substr(0, 3)),
            bytes(otherMagic),
            bytes(whole.substr(0, whole.size() / 2)),
            withLength(0),
            withLength(INT_MAX),
            withLength(0xffffffffu),
            bytes(header + "<Morlane presetPath=\"/x/New.ml\"><Parameters>" + '\0'),
            bytes(header + "\xff\xfe<Morlane/>" + '\0'),
            bytes("VC2!" + noise)};
}

// Three threads share one processor as a host and an editor use it: the audio thread runs
// blocks under a moving transport, an editor-like thread edits steps, lengths, parameters
// (inside change gestures) and whole patterns, and the message thread (this test's thread)
// saves and restores the state, sound and damaged, and loads presets. The processor keeps
// preset handling on the message thread, so that is where the state work runs.
TEST(ConcurrencyStress, AudioEditorAndStateThreadsShareOneProcessor)
{
    testing_support::TemporaryHome home("pulsane_stress");
    Processor processor;
    morlane::test::VariedBlocks blocks;
    processor.setPlayHead(&blocks.head);
    processor.prepareToPlay(48000.0, 512);
    auto& data = processor.sequencerData;
    int alerts = 0;
    processor.presetManager.onIncompatiblePreset = [&alerts](const juce::String&) { ++alerts; };

    const auto folder = testing_support::makeUniqueFolder("pulsane_stress_presets");
    const auto saved = folder.getChildFile("Saved.ml");
    const auto damaged = folder.getChildFile("Damaged.ml");
    const auto foreign = folder.getChildFile("Foreign.ml");
    ASSERT_TRUE(damaged.replaceWithText("<Morlane product=\"Pulsane v3\"><Parameters>"));
    ASSERT_TRUE(foreign.replaceWithText("<Other product=\"Something\"/>"));

    std::atomic<bool> stop{false};
    std::atomic<int> audioBlocks{0};
    std::atomic<int> editorRounds{0};
    std::atomic<bool> finite{true};
    std::atomic<std::int64_t> audioAllocations{0};
    std::atomic<std::int64_t> audioLocks{0};

    std::thread audio(
        [&]
        {
            juce::MidiBuffer midi;
            const auto block = [&processor, &midi](juce::AudioBuffer<float>& buffer)
            { processor.processBlock(buffer, midi); };
            for (int b = 0; !stop.load() || b < kMinAudioBlocks; ++b)
            {
                if (!blocks.run(b, block))
                    finite.store(false);
                audioBlocks.store(b + 1);
            }
            audioAllocations.store(blocks.total.allocations);
            audioLocks.store(blocks.total.locks);
        });

    std::thread editor(
        [&]
        {
            std::mt19937 random(11);
            const juce::String* ids[] = {&morlane::kParameter_PatternNumber,  &morlane::kParameter_SequencerRateN,
                                         &morlane::kParameter_SequencerRateD, &morlane::kParameter_SequencerSwing,
                                         &morlane::kParameter_EnvelopeShape,  &morlane::kParameter_EnvelopeLag,
                                         &morlane::kParameter_EnvelopeDepth};
            morlane::PatternValues clipboard{};
            float clipboardLength = 32.0f;
            for (int round = 0; !stop.load() || round < kMinEditorRounds; ++round)
            {
                const int pattern = static_cast<int>(random() % morlane::kNumPatterns);
                // A drag across a lane, as the canvas stores it.
                const int lane = static_cast<int>(random() % morlane::kNumLanes);
                for (int s = static_cast<int>(random() % 8); s < morlane::kMaxSteps; s += 3)
                    morlane::storeStepValue(data, pattern, lane, s, static_cast<float>(random() % 1000) / 200.0f);
                if (round % 7 == 0)
                    morlane::storeLength(data, pattern, static_cast<float>(1 + random() % morlane::kMaxSteps));
                if (round % 5 == 0)
                {
                    // A slider drag: one gesture around several values.
                    auto* parameter = processor.parameters.getParameter(*ids[random() % 7]);
                    parameter->beginChangeGesture();
                    for (int i = 0; i < 4; ++i)
                        parameter->setValueNotifyingHost(static_cast<float>(random() % 1001) / 1000.0f);
                    parameter->endChangeGesture();
                }
                switch (round % 11)
                {
                case 0:
                    morlane::copyPattern(data, pattern, clipboard, clipboardLength);
                    break;
                case 1:
                    morlane::pastePattern(data, pattern, clipboard, clipboardLength);
                    break;
                case 2:
                    morlane::invertPattern(data, pattern);
                    break;
                case 3:
                    morlane::reversePattern(data, pattern);
                    break;
                case 4:
                    morlane::evolvePattern(data, pattern);
                    break;
                case 5:
                    morlane::randomizePattern(data, pattern);
                    break;
                case 6:
                    morlane::rotatePatternLeft(data, pattern);
                    break;
                case 7:
                    morlane::rotatePatternRight(data, pattern);
                    break;
                case 8:
                    morlane::loopPattern(data, pattern);
                    break;
                case 9:
                    morlane::trimPattern(data, pattern);
                    break;
                default:
                    morlane::resetPattern(data, pattern);
                    break;
                }
                processor.stateChangeAnnouncer.markChanged();
                // What the editor's timer shows.
                (void)processor.currentStep.load();
                (void)processor.hostTempo.load();
                editorRounds.store(round + 1);
                std::this_thread::yield();
            }
        });

    const auto deadline = std::chrono::steady_clock::now() + kRunTime;
    int unreadableChunks = 0;
    int failedSaves = 0;
    std::vector<juce::MemoryBlock> earlier;
    for (int round = 0; std::chrono::steady_clock::now() < deadline || round < kMinStateRounds; ++round)
    {
        const auto chunk = chunkOf(processor);
        if (morlane::StateDocument::parseChunk(chunk.getData(), static_cast<int>(chunk.getSize())) == nullptr)
            ++unreadableChunks;
        earlier.push_back(chunk);

        const auto& back = earlier[static_cast<size_t>(round) / 2];
        processor.setStateInformation(back.getData(), static_cast<int>(back.getSize()));
        for (const auto& bad : damagedChunks(chunk))
            processor.setStateInformation(bad.getData(), static_cast<int>(bad.getSize()));
        processor.setStateInformation(nullptr, 0);

        if (round % 3 == 0 && !processor.presetManager.savePreset(saved))
            ++failedSaves;
        processor.presetManager.loadPreset(saved);
        processor.presetManager.loadPreset(round % 2 == 0 ? damaged : foreign);

        // The host's message loop: the parameter tree's timer, change messages, the
        // announcer's flush as the editor's timer does it.
        processor.stateChangeAnnouncer.flush();
        testing_support::runDispatchLoopUntil(2);
    }
    while (audioBlocks.load() < kMinAudioBlocks || editorRounds.load() < kMinEditorRounds)
        std::this_thread::yield();
    stop.store(true);
    audio.join();
    editor.join();
    folder.deleteRecursively();

    EXPECT_TRUE(finite.load());
    EXPECT_EQ(unreadableChunks, 0);
    EXPECT_EQ(failedSaves, 0);
    EXPECT_GT(alerts, 0);
    // Once the threads are done, the state is whole: it restores into a fresh instance as is.
    const auto last = chunkOf(processor);
    Processor restored;
    restored.setStateInformation(last.getData(), static_cast<int>(last.getSize()));
    EXPECT_EQ(chunkOf(restored), last);

    // Sanitizer builds compile the counting out; there the run itself is the check (the
    // thread sanitizer watches every access above).
    if (morlane::test::detectorIsActive())
    {
        EXPECT_EQ(audioAllocations.load(), 0);
        EXPECT_EQ(audioLocks.load(), 0);
    }
}
} // namespace
