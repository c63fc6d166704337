// Whether the state was edited since its preset was loaded or saved: kept by
// the preset library and stored in the state chunk. (That the host is told is
// the processor's part: tests/plugin/preset_edits_host_test.cpp.)

#include "engine/identity.h"
#include "support/engine/temporary_home.h"
#include "support/state/bare_instance.h"
#include "support/state/state_snapshot.h"

#include <gtest/gtest.h>

namespace
{
using Instance = testing_support::BareInstance;

juce::MemoryBlock chunkOf(Instance& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation(chunk);
    return chunk;
}

juce::String rootOf(const juce::MemoryBlock& chunk)
{
    const auto text =
        juce::String::fromUTF8(static_cast<const char*>(chunk.getData()) + 8, static_cast<int>(chunk.getSize()) - 9);
    return text.fromFirstOccurrenceOf("<Morlane", true, false).upToFirstOccurrenceOf(">", true, false);
}

struct PresetEditsTest : testing::Test
{
    Instance processor;
    morlane::PresetManager& manager = processor.presetManager;
    juce::File folder = testing_support::makeUniqueFolder("pulsane_preset_edits");
    ~PresetEditsTest() override { folder.deleteRecursively(); }
};

TEST_F(PresetEditsTest, EditsOfPatternsAndParametersCountUntilTheNextLoadOrSave)
{
    EXPECT_FALSE(manager.isEdited()) << "a fresh instance holds the default preset";

    struct Edit
    {
        const char* what;
        std::function<void()> make, undo;
    };
    auto& level = processor.sequencerData.stepValues[3][morlane::kLaneLevel][7];
    auto& length = processor.sequencerData.patternLength[5];
    const Edit edits[] = {
        {"a level", [&] { level.store(0.5f); }, [&] { level.store(1.0f); }},
        {"a length", [&] { length.store(12.0f); }, [&] { length.store(32.0f); }},
        {"a parameter", [&] { testing_support::setParameter(processor, morlane::kParameter_EnvelopeLag, 40.0f); },
         [&] { testing_support::setParameter(processor, morlane::kParameter_EnvelopeLag, 5.0f); }},
    };
    for (const auto& edit : edits)
    {
        SCOPED_TRACE(edit.what);
        edit.make();
        EXPECT_TRUE(manager.isEdited());
        edit.undo();
        EXPECT_FALSE(manager.isEdited()) << "the state is the preset's again";
    }

    // A save makes the edited state the preset's; so does a load.
    level.store(0.5f);
    const auto saved = folder.getChildFile("Saved.ml");
    ASSERT_TRUE(manager.savePreset(saved));
    EXPECT_FALSE(manager.isEdited());
    level.store(0.75f);
    EXPECT_TRUE(manager.isEdited());
    manager.loadPreset(saved);
    EXPECT_FALSE(manager.isEdited());
    EXPECT_EQ(level.load(), 0.5f);

    // Patterns alone from a file whose parameters are missing are an edit of the preset shown.
    const auto patternsOnly = folder.getChildFile("PatternsOnly.ml");
    ASSERT_TRUE(patternsOnly.replaceWithText("<Morlane product=\"" + morlane::kProductName +
                                             "\"><Sequencer><Pattern length=\"4\"/></Sequencer></Morlane>"));
    manager.loadPreset(patternsOnly);
    EXPECT_EQ(manager.presetPath, saved.getFullPathName());
    EXPECT_TRUE(manager.isEdited());
}

TEST_F(PresetEditsTest, TheStateSaysWhetherItsPresetWasEditedAndARestoreTakesThat)
{
    const auto clean = chunkOf(processor);
    EXPECT_FALSE(rootOf(clean).contains("presetEdited")) << "the format of an unedited state is as before";

    processor.sequencerData.stepValues[0][morlane::kLaneType][2].store(4.0f);
    const auto edited = chunkOf(processor);
    EXPECT_TRUE(rootOf(edited).contains("presetEdited=\"1\"")) << rootOf(edited);

    Instance restored;
    restored.setStateInformation(edited.getData(), static_cast<int>(edited.getSize()));
    EXPECT_TRUE(restored.presetManager.isEdited());
    // Even with the edit undone: the state said its preset was edited.
    restored.sequencerData.stepValues[0][morlane::kLaneType][2].store(5.0f);
    EXPECT_TRUE(restored.presetManager.isEdited());

    restored.setStateInformation(clean.getData(), static_cast<int>(clean.getSize()));
    EXPECT_FALSE(restored.presetManager.isEdited());
    restored.sequencerData.stepValues[1][morlane::kLaneLevel][0].store(0.0f);
    EXPECT_TRUE(restored.presetManager.isEdited()) << "edits after the restore count";

    // A damaged chunk changes nothing, the edited mark included.
    const char damaged[] = "VC2!\x05\x00\x00\x00<Mor";
    restored.setStateInformation(damaged, sizeof(damaged));
    EXPECT_TRUE(restored.presetManager.isEdited());
}
} // namespace
