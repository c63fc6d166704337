#include "engine/parameter_table.h"
#include "state/edit_history.h"
#include "support/engine/temporary_home.h"
#include "support/state/bare_instance.h"
#include "support/state/state_snapshot.h"

#include <gtest/gtest.h>

using namespace morlane;
using testing_support::capture;

namespace
{
using Processor = testing_support::BareInstance;

// Writes every value of every pattern as one step (the largest step a pattern edit can make).
void rewriteEverything(Processor& processor, float seed)
{
    processor.editHistory.beginStep("Everything");
    const EditHistory::Recording recording(&processor.editHistory);
    auto& data = processor.sequencerData;
    for (int p = 0; p < kNumPatterns; ++p)
    {
        data.patternLength[p].store(static_cast<float>(1 + (p + static_cast<int>(seed)) % 32));
        for (auto& slot : data.stepValues[p])
            for (auto& value : slot)
                value.store(seed);
    }
}

void setLevel(Processor& processor, int step, float level)
{
    processor.editHistory.beginStep("Level");
    const EditHistory::Recording recording(&processor.editHistory);
    processor.sequencerData.stepValues[0][kLaneLevel][step].store(level);
}

// A preset load is one step that brings back the patterns, the parameters,
// the preset name and its edited mark as they were; redo loads them again. A
// load that changes nothing (unreadable, another product's) is no step.
TEST(EditHistory, APresetLoadIsOneStepOfPatternsParametersAndName)
{
    const auto folder = testing_support::makeUniqueFolder("pulsane_history_presets");
    const auto preset = folder.getChildFile("Chop.ml");
    {
        Processor author;
        testing_support::setParameter(author, kParameter_SequencerSwing, 70.0f);
        testing_support::setParameter(author, kParameter_EnvelopeDepth, 150.0f);
        author.sequencerData.patternLength[2].store(5.0f);
        author.sequencerData.stepValues[2][kLaneLevel][3].store(0.25f);
        ASSERT_TRUE(author.presetManager.savePreset(preset));
    }
    folder.getChildFile("Broken.ml").replaceWithText("<Morlane");
    folder.getChildFile("Other.ml").replaceWithText("<Morlane product=\"Another\"><Parameters/></Morlane>");

    Processor processor;
    testing_support::setParameter(processor, kParameter_EnvelopeShape, -40.0f);
    setLevel(processor, 0, 0.5f);
    processor.presetManager.onIncompatiblePreset = [](const juce::String&) {};
    const auto before = capture(processor);
    ASSERT_TRUE(processor.presetManager.isEdited());

    processor.presetManager.loadPreset(folder.getChildFile("Broken.ml"));
    processor.presetManager.loadPreset(folder.getChildFile("Other.ml"));
    processor.presetManager.loadPreset(folder.getChildFile("Missing.ml"));
    EXPECT_EQ(processor.editHistory.getNumUndoSteps(), 1);

    processor.presetManager.loadPreset(preset);
    const auto loaded = capture(processor);
    ASSERT_FALSE(loaded == before);
    EXPECT_EQ(processor.presetManager.presetPath, preset.getFullPathName());
    EXPECT_EQ(processor.editHistory.getNumUndoSteps(), 2);
    EXPECT_EQ(processor.editHistory.getUndoName(), "Load Preset \"Chop\"");

    EXPECT_FALSE(processor.presetManager.isEdited());

    ASSERT_TRUE(processor.editHistory.undo());
    EXPECT_TRUE(capture(processor) == before) << "patterns, parameters and the preset path as before the load";
    EXPECT_TRUE(processor.presetManager.isEdited()) << "\"Default\" as it was, edited";
    ASSERT_TRUE(processor.editHistory.redo());
    EXPECT_TRUE(capture(processor) == loaded);
    EXPECT_FALSE(processor.presetManager.isEdited());

    // Undone once more and then past the level edit before it.
    processor.editHistory.undo();
    processor.editHistory.undo();
    EXPECT_FLOAT_EQ(processor.sequencerData.stepValues[0][kLaneLevel][0].load(), 1.0f);
    EXPECT_FLOAT_EQ(processor.parameters.getRawParameterValue(kParameter_EnvelopeShape)->load(), -40.0f)
        << "parameter edits are the host's to undo";
    folder.deleteRecursively();
}

// A state the host restores replaces what the steps were made to: the history
// is emptied. A chunk that is refused changes nothing, the history included.
TEST(EditHistory, AHostStateRestoreEmptiesIt)
{
    Processor processor;
    juce::MemoryBlock chunk;
    processor.getStateInformation(chunk);
    setLevel(processor, 1, 0.5f);
    setLevel(processor, 2, 0.5f);
    processor.editHistory.undo();
    ASSERT_TRUE(processor.editHistory.canUndo() && processor.editHistory.canRedo());

    const char damaged[] = "VC2!\x05\x00\x00\x00<Mor";
    processor.setStateInformation(damaged, static_cast<int>(sizeof damaged));
    EXPECT_TRUE(processor.editHistory.canUndo() && processor.editHistory.canRedo());

    processor.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    EXPECT_FALSE(processor.editHistory.canUndo());
    EXPECT_FALSE(processor.editHistory.canRedo());
    EXPECT_FALSE(processor.editHistory.undo());
    EXPECT_FLOAT_EQ(processor.sequencerData.stepValues[0][kLaneLevel][1].load(), 1.0f);
}

// At least the last 100 steps are kept however large they are, and beyond
// those the history stays within its byte budget: small steps fill it, large
// ones are kept a hundred deep.
TEST(EditHistory, KeepsAtLeastAHundredStepsInBoundedMemory)
{
    Processor processor;
    auto& history = processor.editHistory;
    for (int i = 0; i < 5000; ++i)
        setLevel(processor, i % kMaxSteps, static_cast<float>(i % 97) / 97.0f);
    EXPECT_GT(history.getNumUndoSteps(), EditHistory::kMinimumSteps);
    EXPECT_LT(history.getNumUndoSteps(), 5000) << "old small steps are dropped once the budget is full";
    EXPECT_LE(history.getStoredBytes(), EditHistory::kMaximumBytes);

    history.clear();
    std::vector<testing_support::StateSnapshot> states;
    for (int i = 0; i < 250; ++i)
    {
        rewriteEverything(processor, static_cast<float>(i));
        if (i >= 149)
            states.push_back(capture(processor));
    }
    ASSERT_EQ(history.getNumUndoSteps(), EditHistory::kMinimumSteps);
    const int largest = history.getStoredBytes() / EditHistory::kMinimumSteps;
    EXPECT_LT(largest, 30 * 1024) << "a step keeps only what changed, about 12 bytes a value";
    // All hundred undo as they should: back to the state after step 150.
    for (int i = 0; i < EditHistory::kMinimumSteps; ++i)
        ASSERT_TRUE(history.undo()) << i;
    EXPECT_FALSE(history.undo());
    EXPECT_TRUE(capture(processor) == states.front());
}
} // namespace

namespace
{
// A gesture on a parameter as a control makes one: begin, the values it passes, end.
void gesture(juce::RangedAudioParameter& parameter, std::initializer_list<float> values)
{
    parameter.beginChangeGesture();
    for (const float value : values)
        parameter.setValueNotifyingHost(parameter.convertTo0to1(value));
    parameter.endChangeGesture();
}

// With no host to undo them (the Standalone), each gesture on a parameter is a
// step named after it; overlapping gestures (the ratio's reset) make one; a
// change outside a gesture (a preset load, a restore) and a gesture that ends
// where it began are none. Inside a host (the default) parameters are never steps.
TEST(EditHistory, ParameterGesturesAreStepsOnlyWhenTakenAndNamedAfterTheParameter)
{
    Processor processor;
    auto& history = processor.editHistory;
    auto& swing = *processor.parameters.getParameter(kParameter_SequencerSwing);
    auto& numerator = *processor.parameters.getParameter(kParameter_SequencerRateN);
    auto& denominator = *processor.parameters.getParameter(kParameter_SequencerRateD);

    gesture(swing, {60.0f, 70.0f});
    EXPECT_FALSE(history.canUndo()) << "a host's to undo";

    history.takeParameterGestures();
    gesture(swing, {65.0f, 75.0f});
    EXPECT_EQ(history.getUndoName(), "Swing");
    EXPECT_EQ(history.getNumUndoSteps(), 1);

    numerator.beginChangeGesture();
    denominator.beginChangeGesture();
    numerator.setValueNotifyingHost(numerator.convertTo0to1(3.0f));
    denominator.setValueNotifyingHost(denominator.convertTo0to1(8.0f));
    numerator.endChangeGesture();
    denominator.endChangeGesture();
    EXPECT_EQ(history.getUndoName(), "Rate");
    EXPECT_EQ(history.getNumUndoSteps(), 2);

    swing.setValueNotifyingHost(swing.convertTo0to1(40.0f)); // no gesture
    gesture(*processor.parameters.getParameter(kParameter_EnvelopeDepth), {150.0f, 100.0f});
    EXPECT_EQ(history.getNumUndoSteps(), 2);

    ASSERT_TRUE(history.undo());
    EXPECT_EQ(numerator.convertFrom0to1(numerator.getValue()), 1.0f);
    EXPECT_EQ(denominator.convertFrom0to1(denominator.getValue()), 16.0f);
    ASSERT_TRUE(history.undo());
    EXPECT_FLOAT_EQ(swing.convertFrom0to1(swing.getValue()), 70.0f) << "back to where the gesture began";
    EXPECT_EQ(history.getRedoName(), "Swing");
    ASSERT_TRUE(history.redo());
    EXPECT_FLOAT_EQ(swing.convertFrom0to1(swing.getValue()), 75.0f);
    EXPECT_EQ(history.getNumUndoSteps(), 1) << "undo and redo themselves are no steps";
}
} // namespace
