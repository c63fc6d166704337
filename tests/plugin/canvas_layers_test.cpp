// The window's layers (the envelope heard, the audio behind the steps) in the plug-in:
// the user's choice kept for every instance, and the audio thread left alone while the
// window reads what it measures.
#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"
#include "plugin/shell/processor_editor.h"
#include "support/engine/realtime_detector.h"
#include "support/engine/temporary_home.h"
#include "support/engine/varied_blocks.h"
#include "support/ui/ui_events.h"
#include "ui/sequencer/canvas_menu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace morlane;

namespace
{
std::unique_ptr<MorlaneTemplateAudioProcessorEditor> openEditor(MorlaneTemplateAudioProcessor& processor)
{
    return std::unique_ptr<MorlaneTemplateAudioProcessorEditor>(
        dynamic_cast<MorlaneTemplateAudioProcessorEditor*>(processor.createEditor()));
}

juce::String ticks(const juce::PopupMenu& menu)
{
    juce::StringArray shown;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().itemID == showEnvelopeMenuItem || it.getItem().itemID == showAudioMenuItem)
            shown.add(it.getItem().text + (it.getItem().isTicked ? " (ticked)" : ""));
    return shown.joinIntoString(", ");
}

// The layers show by default; the canvas menu turns each off and on, and the
// choice is the user's: kept in the preference file, so a new instance's window
// opens with it.
TEST(CanvasLayers, TheMenuTogglesEachLayerAndANewInstanceKeepsTheChoice)
{
    testing_support::TemporaryHome home{"pulsane_layers_home"};
    {
        MorlaneTemplateAudioProcessor processor;
        auto editor = openEditor(processor);
        auto& canvas = editor->content.canvas;
        EXPECT_TRUE(canvas.showEnvelope && canvas.showAudio);
        EXPECT_EQ(ticks(createCanvasMenu(nullptr, canvas.showEnvelope, canvas.showAudio)),
                  "Show envelope (ticked), Show audio (ticked)");
        canvas.chooseMenuItem(showAudioMenuItem);
        EXPECT_FALSE(canvas.showAudio);
        EXPECT_EQ(ticks(createCanvasMenu(nullptr, canvas.showEnvelope, canvas.showAudio)),
                  "Show envelope (ticked), Show audio");
        EXPECT_TRUE(home.settingsFile().loadFileAsString().contains("ShowAudio"));
    }
    {
        MorlaneTemplateAudioProcessor processor;
        auto editor = openEditor(processor);
        auto& canvas = editor->content.canvas;
        EXPECT_TRUE(canvas.showEnvelope);
        EXPECT_FALSE(canvas.showAudio) << "kept by a new instance";
        canvas.chooseMenuItem(showEnvelopeMenuItem);
        canvas.chooseMenuItem(showAudioMenuItem);
    }
    MorlaneTemplateAudioProcessor processor;
    auto editor = openEditor(processor);
    EXPECT_FALSE(editor->content.canvas.showEnvelope);
    EXPECT_TRUE(editor->content.canvas.showAudio);
}

// With the window open, its timer reading the audio's peaks and rendering the
// envelope while the audio thread plays (starting, stopping and jumping, blocks
// of every size), the audio thread never allocates, locks or waits.
TEST(CanvasLayers, TheAudioThreadStaysAloneWithTheWindowOpen)
{
    testing_support::TemporaryHome home{"pulsane_layers_rt_home"};
    MorlaneTemplateAudioProcessor processor;
    auto& lanes = processor.sequencerData.stepValues[0];
    for (int s = 0; s < kMaxSteps; ++s)
    {
        lanes[kLaneLevel][s].store(s % 2 == 0 ? 1.0f : 0.25f);
        lanes[kLanePolarity][s].store(static_cast<float>(s % 2));
        lanes[kLaneDivisions][s].store(1.0f);
        lanes[kLaneType][s].store(static_cast<float>(s % 6));
    }
    morlane::test::VariedBlocks blocks;
    processor.setPlayHead(&blocks.head);
    processor.prepareToPlay(48000.0, 512);
    auto editor = openEditor(processor);
    ASSERT_NE(editor, nullptr);

    std::atomic<bool> stop{false};
    bool finite = true;
    std::thread audio(
        [&]
        {
            juce::MidiBuffer midi;
            for (int b = 0; !stop.load() || b < 3000; ++b)
                finite =
                    blocks.run(b, [&](juce::AudioBuffer<float>& buffer) { processor.processBlock(buffer, midi); }) &&
                    finite;
        });
    // Half a second of the window's timer (about 30 ticks) while the blocks run.
    int ticks = 0;
    for (; ticks < 25; ++ticks)
        testing_support::runDispatchLoopUntil(20);
    stop = true;
    audio.join();
    editor->content.timerCallback();

    EXPECT_TRUE(finite);
    EXPECT_GT(ticks, 0);
    if (!morlane::test::detectorIsActive())
        GTEST_SKIP() << "sanitizer build: allocation and lock counting compiled out (the run still ran)";
    EXPECT_EQ(blocks.total.allocations, 0);
    EXPECT_EQ(blocks.total.locks, 0);
}
} // namespace
