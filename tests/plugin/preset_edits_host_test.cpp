// The processor tells the host that its project changed when a state is
// restored (at once) and when a preset is loaded or saved (at the window's next
// tick, as pattern edits are). The edited mark itself is the state layer's:
// tests/state/preset_edits_test.cpp.
#include "plugin/shell/processor.h"
#include "support/engine/temporary_home.h"

#include <gtest/gtest.h>

namespace
{
struct StateChanges : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++count;
    }
    int count = 0;
};

struct PresetEditsTest : testing::Test
{
    MorlaneTemplateAudioProcessor processor;
    morlane::PresetManager& manager = processor.presetManager;
    juce::File folder = testing_support::makeUniqueFolder("pulsane_preset_edits");
    ~PresetEditsTest() override { folder.deleteRecursively(); }
};

TEST_F(PresetEditsTest, LoadsSavesAndRestoresTellTheHostItsProjectChanged)
{
    StateChanges host;
    processor.addListener(&host);
    const auto preset = folder.getChildFile("Told.ml");

    // A restore is told at once, window or not.
    juce::MemoryBlock chunk;
    processor.getStateInformation(chunk);
    processor.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    EXPECT_EQ(host.count, 1);

    // Loads and saves are told by the window's timer (its flush), as pattern edits are.
    ASSERT_TRUE(manager.savePreset(preset));
    EXPECT_EQ(host.count, 1) << "not at once";
    processor.stateChangeAnnouncer.flush();
    EXPECT_EQ(host.count, 2);
    manager.loadPreset(preset);
    EXPECT_EQ(host.count, 2) << "not at once";
    processor.stateChangeAnnouncer.flush();
    EXPECT_EQ(host.count, 3);

    // A file that is not loaded tells nothing, nor does a damaged chunk.
    manager.loadPreset(folder.getChildFile("Missing.ml"));
    processor.stateChangeAnnouncer.flush();
    processor.setStateInformation(chunk.getData(), 7);
    EXPECT_EQ(host.count, 3);
    processor.removeListener(&host);
}
} // namespace
