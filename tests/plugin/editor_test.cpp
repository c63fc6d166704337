#include "plugin/shell/processor.h"
#include "plugin/shell/processor_editor.h"
#include "support/ui/ui_events.h"

#include "support/engine/temporary_home.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Editor = MorlaneTemplateAudioProcessorEditor;

// A throw-away home folder for the preference file, for the test's lifetime.
struct ThrowAwayHome
{
    juce::File settings() const { return home.settingsFile(); }
    void storeScaleText(const juce::String& text) const
    {
        settings().getParentDirectory().createDirectory();
        settings().replaceWithText(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"EditorScale\" val=\"" + text +
            "\"/>\n</PROPERTIES>\n");
    }

    testing_support::TemporaryHome home{"pulsane_editor_home"};
};

struct EditorFixture : testing::Test
{
    std::unique_ptr<Editor> openEditor()
    {
        return std::unique_ptr<Editor>(dynamic_cast<Editor*>(processor->createEditor()));
    }

    ThrowAwayHome home;
    std::unique_ptr<MorlaneTemplateAudioProcessor> processor = std::make_unique<MorlaneTemplateAudioProcessor>();
};

// The window's layout and paint order: the preset strip first (lowest), then
// every control in the order of the table, the sequence menu hidden, and the
// tooltip window, hidden until a tip shows, above them all.
TEST_F(EditorFixture, LaysOutEveryControlInPaintOrder)
{
    auto editor = openEditor();
    ASSERT_NE(editor, nullptr);
    auto& c = editor->content;
    auto& p = c.presetController;

    struct Expected
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };
    const Expected expected[] = {
        {&p.presetNameButton, {200, 15, 480, 20}},
        {&p.previousButton, {769, 16, 20, 20}},
        {&p.nextButton, {794, 16, 20, 20}},
        {&p.browseButton, {819, 16, 20, 20}},
        {&p.saveButton, {846, 16, 20, 20}},
        {&c.scaleDownButton, {0, 0, 20, 20}},
        {&c.scaleUpButton, {860, 366, 20, 20}},
        {&c.titleLabel, {15, 15, 200, 20}},
        {&c.canvas, {0, 42, 880, 272}},
        {&c.patternSelector, {28, 334, 176, 20}},
        {&c.menuButton, {212, 334, 35, 20}},
        {&c.ratioSelector, {259, 333, 64, 23}},
        {&c.swing.slider, {345, 341, 110, 20}},
        {&c.swing.nameLabel, {341, 329, 110, 20}},
        {&c.swing.valueLabel, {349, 329, 110, 20}},
        {&c.shape.slider, {477, 341, 110, 20}},
        {&c.shape.nameLabel, {473, 329, 110, 20}},
        {&c.shape.valueLabel, {481, 329, 110, 20}},
        {&c.lag.slider, {609, 341, 110, 20}},
        {&c.lag.nameLabel, {605, 329, 110, 20}},
        {&c.lag.valueLabel, {613, 329, 110, 20}},
        {&c.depth.slider, {741, 341, 110, 20}},
        {&c.depth.nameLabel, {737, 329, 110, 20}},
        {&c.depth.valueLabel, {745, 329, 110, 20}},
        {&c.menu, {259, 327, 594, 34}},
        {&c.tooltipWindow, {0, 0, 0, 0}},
    };
    ASSERT_EQ(c.getNumChildComponents(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < c.getNumChildComponents(); ++i)
    {
        EXPECT_EQ(c.getChildComponent(i), expected[i].component) << "paint position " << i;
        EXPECT_EQ(expected[i].component->getBounds(), expected[i].bounds) << "paint position " << i;
        EXPECT_EQ(expected[i].component->isVisible(),
                  expected[i].component != &c.menu && expected[i].component != &c.tooltipWindow)
            << "paint position " << i;
    }
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(0, 0, 880, 386));
    EXPECT_EQ(editor->getBounds().getWidth(), 880);
    EXPECT_EQ(editor->getBounds().getHeight(), 386);
    EXPECT_EQ(c.titleLabel.getText(), "Pulsane 3.0.1 envelope sequencer");
    EXPECT_EQ(p.presetNameButton.text, "Default");
    EXPECT_TRUE(c.swing.slider.showsCentreMark && c.shape.slider.showsCentreMark && c.depth.slider.showsCentreMark);
    EXPECT_FALSE(c.lag.slider.showsCentreMark);
    EXPECT_EQ(c.menu.sequencerData, &processor->sequencerData);
    EXPECT_FALSE(editor->isResizable());
}

// The labels over a slider let clicks through: a press on a label reaches the
// slider beneath, a press on a label where no slider is reaches the content.
TEST_F(EditorFixture, SliderLabelsLetClicksThrough)
{
    auto editor = openEditor();
    auto& c = editor->content;
    struct Case
    {
        juce::Point<int> at;
        juce::Component* expected;
    };
    const Case cases[] = {
        {{350, 345}, &c.swing.slider}, // on the name label and the slider
        {{450, 345}, &c.swing.slider}, // on the value label and the slider
        {{344, 334}, &c},              // on the name label above the slider
        {{745, 350}, &c.depth.slider},
        {{612, 332}, &c},
    };
    for (const auto& test : cases)
        EXPECT_EQ(c.getComponentAt(test.at), test.expected) << test.at.toString();
}

// Scale steps of 0.1 between 0.8 and 2.0, as float arithmetic on the stored
// value; every click re-applies the size and stores the scale, also at a limit.
TEST_F(EditorFixture, ScaleButtonsStepClampResizeAndStore)
{
    auto editor = openEditor();
    auto& c = editor->content;
    const auto click = [&](juce::Button& button) { c.buttonClicked(&button); };
    const auto check = [&](float scale, int width, int height, const char* step)
    {
        EXPECT_FLOAT_EQ(editor->editorInfo.scale, scale) << step;
        EXPECT_EQ(editor->getWidth(), width) << step;
        EXPECT_EQ(editor->getHeight(), height) << step;
        EXPECT_TRUE(editor->isVisible()) << step;
        EXPECT_EQ(c.getTransform(), juce::AffineTransform::scale(editor->editorInfo.scale)) << step;
        EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(0, 0, 880, 386)) << step;
        EXPECT_DOUBLE_EQ(processor->preferenceManager.getPreference("EditorScale", -1.0),
                         static_cast<double>(editor->editorInfo.scale))
            << step;
    };

    click(c.scaleDownButton);
    check(0.9f, 792, 347, "down once");
    click(c.scaleDownButton);
    check(0.8f, 704, 308, "down twice");
    click(c.scaleDownButton);
    check(0.8f, 704, 308, "at the minimum");
    EXPECT_TRUE(home.settings().existsAsFile());

    for (int i = 0; i < 3; ++i)
        click(c.scaleUpButton);
    check(1.1f, 968, 424, "up three times");
    for (int i = 3; i < 12; ++i)
        click(c.scaleUpButton);
    check(2.0f, 1760, 772, "up twelve times");
    click(c.scaleUpButton);
    check(2.0f, 1760, 772, "at the maximum");

    // Clicks from other buttons are not scale clicks.
    c.buttonClicked(&c.presetController.saveButton);
    check(2.0f, 1760, 772, "another button");

    editor.reset();
    editor = openEditor();
    EXPECT_EQ(editor->getWidth(), 1760) << "a new window starts from the stored scale";
    EXPECT_EQ(editor->getHeight(), 772);
}

// What a stored scale opens the window at; a fresh processor each, because the
// preference store reads its file once.
TEST(EditorScaleFromPreferences, OpensAtTheStoredScaleMadeSafe)
{
    struct Case
    {
        const char* stored; // null: no settings file
        int width, height;
    };
    const Case cases[] = {
        {nullptr, 880, 386}, {"1.5", 1320, 579}, {"0.5", 704, 308},  {"9", 1760, 772},    {"abc", 704, 308},
        {"nan", 880, 386},   {"inf", 880, 386},  {"-inf", 880, 386}, {"1e999", 880, 386},
    };
    for (const auto& test : cases)
    {
        ThrowAwayHome home;
        if (test.stored != nullptr)
            home.storeScaleText(test.stored);
        MorlaneTemplateAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
        EXPECT_EQ(editor->getWidth(), test.width) << (test.stored ? test.stored : "no file");
        EXPECT_EQ(editor->getHeight(), test.height) << (test.stored ? test.stored : "no file");
    }

    ThrowAwayHome home;
    home.settings().getParentDirectory().createDirectory();
    home.settings().replaceWithText("<PROPERTIES><VALUE name=\"EditorScale\" val=\"1.5\"");
    MorlaneTemplateAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    EXPECT_EQ(editor->getWidth(), 880) << "an unreadable file gives 1.0";
}

// Records what the processor tells its host.
struct HostListener final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++stateChanges;
    }
    int stateChanges = 0;
};

// One timer tick: the play step reaches the canvas, the menu follows the menu
// button, and pattern edits made since the last tick are announced to the host once.
TEST_F(EditorFixture, TimerTickMovesThePlayStepSyncsTheMenuAndAnnouncesEdits)
{
    auto editor = openEditor();
    auto& c = editor->content;
    EXPECT_TRUE(c.isTimerRunning());
    EXPECT_EQ(c.getTimerInterval(), 16);

    processor->currentStep = 5;
    c.timerCallback();
    EXPECT_EQ(c.canvas.playStep, 5);

    testing_support::Mouse(c.menuButton).click(10, 10);
    EXPECT_FALSE(c.menu.isVisible()) << "shown at the next tick, not at the press";
    c.timerCallback();
    EXPECT_TRUE(c.menu.isVisible());
    // Two toggles within one tick leave the menu as it was.
    testing_support::Mouse(c.menuButton).click(10, 10);
    testing_support::Mouse(c.menuButton).click(10, 10);
    c.timerCallback();
    EXPECT_TRUE(c.menu.isVisible());
    testing_support::Mouse(c.menuButton).click(10, 10);
    c.timerCallback();
    EXPECT_FALSE(c.menu.isVisible());

    HostListener host;
    processor->addListener(&host);
    testing_support::Mouse canvas(c.canvas);
    canvas.down(84 + 4 * 24 + 10, 44 + 70); // step 5, half level
    canvas.drag(84 + 8 * 24 + 10, 44 + 35);
    canvas.up();
    EXPECT_FLOAT_EQ(processor->sequencerData.stepValues[0][0][4].load(), 0.5f);
    EXPECT_EQ(host.stateChanges, 0) << "announced by the timer, not by each edit";
    c.timerCallback();
    EXPECT_EQ(host.stateChanges, 1);
    c.timerCallback();
    EXPECT_EQ(host.stateChanges, 1) << "nothing new to announce";
    c.menu.runCommand(morlane::Morlane_Menu::resetItem);
    EXPECT_FLOAT_EQ(processor->sequencerData.stepValues[0][0][4].load(), 1.0f);
    c.timerCallback();
    EXPECT_EQ(host.stateChanges, 2) << "a menu command too";
    processor->removeListener(&host);
}
} // namespace
