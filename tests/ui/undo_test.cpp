#include "control_fixture.h"
#include "engine/parameter_table.h"
#include "support/engine/temporary_home.h"
#include "support/state/bare_instance.h"
#include "support/state/state_snapshot.h"
#include "support/ui/ui_events.h"
#include "ui/sequencer/canvas.h"
#include "ui/sequencer/canvas_menu.h"
#include "ui/sequencer/menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace morlane;
using testing_support::alt;
using testing_support::capture;
using testing_support::ctrl;

namespace
{
float stepX(int s)
{
    return 84.0f + 24.0f * static_cast<float>(s) + 11.0f;
}
float levelY(float level)
{
    return 44.0f + 140.0f * (1.0f - level);
}
constexpr float kRowY = 20.0f;
constexpr float kPolarityY = 204.0f;
constexpr float kTypeY = 256.0f;

// The canvas and the menu as the editor wires them to one instance's history.
struct UndoRig
{
    UndoRig()
    {
        canvas.setBounds(0, 42, 880, 272);
        menu.sequencerData = &processor.sequencerData;
        menu.editHistory = &processor.editHistory;
        menu.setBounds(259, 327, 594, 34);
    }

    EditHistory& history() { return processor.editHistory; }

    testing_support::BareInstance processor;
    Morlane_Canvas canvas{ui_tests::OpenWindow::contextOf(processor)};
    Morlane_Menu menu{processor.parameters, kParameter_PatternNumber};
    testing_support::Mouse mouse{canvas};
};

struct GestureCase
{
    const char* name;
    const char* stepName;
    std::function<void(testing_support::Mouse&)> gesture;
};

// Each gesture, however many steps and events it spans, is one undo step named
// for what it did; undo puts every value it changed back bit for bit, redo
// makes it again. The cases run one after another on one pattern, so each
// undo also shows that the steps before it are untouched.
TEST(EditHistoryGestures, EachGestureIsOneNamedStep)
{
    const GestureCase cases[] = {
        {"a level drawn across eight steps", "Draw Level",
         [](auto& m)
         {
             m.down(stepX(0), levelY(0.2f));
             for (int s = 1; s < 8; ++s)
                 m.drag(stepX(s), levelY(0.1f * static_cast<float>(s)));
             m.up();
         }},
        {"Ctrl-click: every level", "Set All Levels", [](auto& m) { m.click(stepX(3), levelY(0.5f), ctrl); }},
        {"Alt-click: random types", "Randomize Types", [](auto& m) { m.click(stepX(3), kTypeY, alt); }},
        {"a polarity painted across steps", "Set Polarity",
         [](auto& m)
         {
             m.down(stepX(10), kPolarityY);
             m.drag(stepX(11), kPolarityY);
             m.drag(stepX(14), 100.0f); // over another lane: still polarity
             m.up();
         }},
        {"a length dragged from 5 to 12", "Set Length",
         [](auto& m)
         {
             m.down(stepX(4), kRowY);
             for (int s = 5; s < 12; ++s)
                 m.drag(stepX(s), kRowY);
             m.up();
         }},
        {"three wheel notches on one level", "Nudge Level",
         [](auto& m)
         {
             for (int i = 0; i < 3; ++i)
                 m.wheel(stepX(20), levelY(0.5f), 0.1f);
         }},
    };

    UndoRig rig;
    int steps = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto before = capture(rig.processor);
        c.gesture(rig.mouse);
        const auto after = capture(rig.processor);
        ASSERT_FALSE(after == before);
        EXPECT_EQ(rig.history().getNumUndoSteps(), ++steps);
        EXPECT_EQ(rig.history().getUndoName(), c.stepName);

        EXPECT_TRUE(rig.history().undo());
        EXPECT_TRUE(capture(rig.processor) == before);
        EXPECT_EQ(rig.history().getRedoName(), c.stepName);
        EXPECT_TRUE(rig.history().redo());
        EXPECT_TRUE(capture(rig.processor) == after);
        EXPECT_FALSE(rig.history().canRedo());
    }
    // And back through all of them to the fresh pattern.
    while (rig.history().undo())
        --steps;
    EXPECT_EQ(steps, 0);
    testing_support::BareInstance fresh;
    EXPECT_TRUE(capture(rig.processor) == capture(fresh));
}

TEST(EditHistoryGestures, WhatChangesNothingIsNoStepAndNotchesOnAnotherValueAreANewOne)
{
    UndoRig rig;
    rig.mouse.click(stepX(0), levelY(1.0f));       // a fresh step is already at full level
    rig.mouse.click(stepX(0), 300.0f);             // below every lane
    rig.mouse.wheel(stepX(0), levelY(1.0f), 0.1f); // the level cannot rise above 1
    EXPECT_FALSE(rig.history().canUndo());

    rig.mouse.wheel(stepX(2), levelY(0.5f), -0.1f);
    rig.mouse.wheel(stepX(2), levelY(0.5f), -0.1f);
    rig.mouse.wheel(stepX(3), levelY(0.5f), -0.1f);
    rig.mouse.wheel(stepX(3), kPolarityY, -0.2f);
    EXPECT_EQ(rig.history().getNumUndoSteps(), 3) << "step 3, step 4's level, step 4's polarity";

    // An undo ends the run of notches: the next notch on the same value is a step of its own.
    rig.history().undo();
    rig.mouse.wheel(stepX(3), kPolarityY, -0.2f);
    rig.mouse.wheel(stepX(3), kPolarityY, -0.2f);
    EXPECT_EQ(rig.history().getNumUndoSteps(), 3);
    EXPECT_FALSE(rig.history().canRedo()) << "a new edit drops what was undone";
}

// Every menu command that changes the pattern is one step named after its
// item; Copy and a Paste with nothing copied change nothing and record nothing.
TEST(EditHistoryMenu, EveryCommandIsOneStepNamedAfterItsItem)
{
    UndoRig rig;
    rig.menu.runCommand(Morlane_Menu::pasteItem);
    rig.menu.runCommand(Morlane_Menu::randomizeItem);
    rig.processor.sequencerData.patternLength[0].store(7.0f);
    rig.menu.runCommand(Morlane_Menu::copyItem);
    EXPECT_EQ(rig.history().getNumUndoSteps(), 1);
    rig.processor.editHistory.clear();

    const std::pair<int, const char*> commands[] = {
        {Morlane_Menu::resetItem, "Reset"},     {Morlane_Menu::randomizeItem, "Randomize"},
        {Morlane_Menu::trimItem, "Trim"},       {Morlane_Menu::invertItem, "Invert"},
        {Morlane_Menu::reverseItem, "Reverse"}, {Morlane_Menu::evolveItem, "Evolve"},
        {Morlane_Menu::leftItem, "Left"},       {Morlane_Menu::rightItem, "Right"},
        {Morlane_Menu::loopItem, "Loop"},       {Morlane_Menu::pasteItem, "Paste"},
    };
    for (const auto& [item, name] : commands)
    {
        SCOPED_TRACE(name);
        const auto before = capture(rig.processor);
        rig.menu.runCommand(item);
        const auto after = capture(rig.processor);
        ASSERT_FALSE(after == before);
        EXPECT_EQ(rig.history().getUndoName(), name);
        rig.history().undo();
        EXPECT_TRUE(capture(rig.processor) == before);
        rig.history().redo();
        EXPECT_TRUE(capture(rig.processor) == after);
    }
}

// The canvas menu names the steps undo and redo would apply and greys what
// there is none of; its items do what the keys do.
TEST(EditHistoryMenu, CanvasMenuNamesUndoAndRedo)
{
    UndoRig rig;
    const auto items = [&]
    {
        juce::StringArray texts;
        const auto menu = createCanvasMenu(&rig.history(), true, false);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().itemID == undoMenuItem || it.getItem().itemID == redoMenuItem)
                texts.add(it.getItem().text + (it.getItem().isEnabled ? "" : " (greyed)"));
        return texts.joinIntoString(", ");
    };
    EXPECT_EQ(items(), "Undo (greyed), Redo (greyed)");
    rig.mouse.click(stepX(4), levelY(0.75f));
    rig.menu.runCommand(Morlane_Menu::reverseItem);
    EXPECT_EQ(items(), "Undo Reverse, Redo (greyed)");
    rig.canvas.chooseMenuItem(undoMenuItem);
    EXPECT_EQ(items(), "Undo Draw Level, Redo Reverse");
    rig.canvas.chooseMenuItem(undoMenuItem);
    EXPECT_EQ(items(), "Undo (greyed), Redo Draw Level");
    EXPECT_FLOAT_EQ(rig.processor.sequencerData.stepValues[0][kLaneLevel][4].load(), 1.0f);
    rig.canvas.chooseMenuItem(redoMenuItem);
    EXPECT_FLOAT_EQ(rig.processor.sequencerData.stepValues[0][kLaneLevel][4].load(), 0.75f);
    rig.canvas.chooseMenuItem(0); // dismissed
    EXPECT_EQ(items(), "Undo Draw Level, Redo Reverse");
}

// A press with the right button opens the canvas menu and edits nothing, neither
// on the press nor on a drag after it.
TEST(EditHistoryMenu, TheRightButtonOpensTheMenuInsteadOfEditing)
{
    juce::Component parent;
    UndoRig rig;
    parent.setBounds(0, 0, 880, 386);
    parent.addAndMakeVisible(rig.canvas);
    const auto before = capture(rig.processor);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    rig.mouse.down(stepX(4), levelY(0.3f), right);
    rig.mouse.drag(stepX(6), levelY(0.2f), right);
    rig.mouse.up(right);
    EXPECT_TRUE(capture(rig.processor) == before);
    EXPECT_FALSE(rig.history().canUndo());
    juce::PopupMenu::dismissAllActiveMenus();
}

struct EditorKeys : testing::Test
{
    testing_support::TemporaryHome home{"pulsane_undo_keys_home"};
    testing_support::BareInstance processor;
    std::unique_ptr<ui_tests::OpenWindow> window = std::make_unique<ui_tests::OpenWindow>(processor);
};

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo; undo is announced to the host
// like an edit. Other keys are left to others.
TEST_F(EditorKeys, UndoAndRedoKeys)
{
    auto& content = *window->content;
    auto& level = processor.sequencerData.stepValues[0][kLaneLevel][4];
    testing_support::Mouse(content.canvas).click(stepX(4), levelY(0.25f));
    content.timerCallback();

    struct Announcements final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
        {
            count += details.nonParameterStateChanged ? 1 : 0;
        }
        int count = 0;
    } host;
    processor.addListener(&host);

    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const struct
    {
        juce::KeyPress key;
        bool handled;
        float level;
        int announcements;
    } presses[] = {
        {juce::KeyPress('z', command, 0), true, 1.0f, 1},
        {juce::KeyPress('Z', command | shift, 0), true, 0.25f, 1},
        {juce::KeyPress('z', command, 0), true, 1.0f, 1},
        {juce::KeyPress('y', command, 0), true, 0.25f, 1},
        {juce::KeyPress('y', command, 0), true, 0.25f, 0}, // nothing left to redo
        {juce::KeyPress('z', 0, 0), false, 0.25f, 0},
        {juce::KeyPress('z', command | juce::ModifierKeys::altModifier, 0), false, 0.25f, 0},
    };
    for (const auto& press : presses)
    {
        SCOPED_TRACE(press.key.getTextDescription());
        const int before = host.count;
        EXPECT_EQ(content.keyPressed(press.key), press.handled);
        EXPECT_FLOAT_EQ(level.load(), press.level);
        content.timerCallback();
        EXPECT_EQ(host.count - before, press.announcements);
    }
    processor.removeListener(&host);
    EXPECT_TRUE(content.getWantsKeyboardFocus());
}

// The history belongs to the instance: a window closed and opened again undoes
// what the first one did.
TEST_F(EditorKeys, TheHistorySurvivesReopeningTheWindow)
{
    testing_support::Mouse(window->content->canvas).click(stepX(2), levelY(0.5f));
    window.reset();
    window = std::make_unique<ui_tests::OpenWindow>(processor);
    EXPECT_TRUE(window->content->keyPressed(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FLOAT_EQ(processor.sequencerData.stepValues[0][kLaneLevel][2].load(), 1.0f);
}
} // namespace
