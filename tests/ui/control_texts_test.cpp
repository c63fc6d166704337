/*
 * Checks the words the window shows for its values, first from the plain text functions and then
 * from a complete window. The first tests feed tables of numbers to the functions that name note
 * values, steps and lengths. The window tests change parameters, pattern data or the pointer
 * position and read the texts back through tooltips and the title label. Tooltips are computed
 * when asked for, so values have to be set before the call, and the title is read after a timer
 * callback has refreshed it.
 */
#include "control_fixture.h"
#include "support/engine/temporary_home.h"
#include "support/state/bare_instance.h"
#include "support/state/state_snapshot.h"
#include "support/ui/ui_events.h"
#include "ui/control_texts.h"

#include <gtest/gtest.h>

#include <memory>

using namespace morlane;

namespace
{
// The separator and the multiplication sign lie outside ASCII, so they are built from explicit
// UTF-8 bytes. A plain char literal passed to juce::String is expected to be ASCII.
const juce::String dot(juce::CharPointer_UTF8(" \xc2\xb7 "));
const juce::String times(juce::CharPointer_UTF8("\xc3\x97"));

// The name depends on the value of the fraction, not on how it is written: 2/32 reads like 1/16. A
// dot makes a note 3/2 as long, so 3/16 is a dotted eighth, and two dots make it 7/4, so 7/16 is a
// double-dotted quarter. A triplet takes 2/3 of the plain note (1/12 is 2/3 of 1/8), a quintuplet
// 4/5 and a septuplet 4/7. Fractions without such a name, and those with a zero on either side,
// give an empty string.
TEST(ControlTexts, NoteValueNames)
{
    const struct
    {
        int numerator, denominator;
        const char* name;
    } cases[] = {
        {1, 16, "sixteenth"},
        {2, 32, "sixteenth"},
        {1, 4, "quarter"},
        {4, 16, "quarter"},
        {1, 1, "whole"},
        {1, 32, "thirty-second"},
        {3, 16, "dotted eighth"},
        {3, 8, "dotted quarter"},
        {3, 2, "dotted whole"},
        {6, 32, "dotted eighth"},
        {7, 16, "double-dotted quarter"},
        {1, 12, "eighth triplet"},
        {1, 6, "quarter triplet"},
        {1, 24, "sixteenth triplet"},
        {1, 3, "half triplet"},
        {2, 3, "whole triplet"},
        {1, 20, "sixteenth quintuplet"},
        {1, 5, "quarter quintuplet"},
        {1, 28, "sixteenth septuplet"},
        {2, 1, "2 whole notes"},
        {16, 1, "16 whole notes"},
        {5, 16, ""},
        {7, 2, ""},
        {11, 32, ""},
        {0, 16, ""},
        {1, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(noteValueName(c.numerator, c.denominator), c.name) << c.numerator << "/" << c.denominator;
}

TEST(ControlTexts, StepReadout)
{
    const struct
    {
        int step;
        float level, polarity, divisions, type;
        juce::String text;
    } cases[] = {
        {4, 0.75f, 0.0f, 1.0f, 0.0f, "Step 5" + dot + "level 0.75" + dot + "rising" + dot + "2" + times + dot + "ramp"},
        {0, 1.0f, 1.0f, 0.0f, 5.0f, "Step 1" + dot + "level 1.00" + dot + "falling" + dot + "1" + times + dot + "flat"},
        {31, 0.0f, 1.0f, 3.0f, 1.0f,
         "Step 32" + dot + "level 0.00" + dot + "falling" + dot + "4" + times + dot + "steep curve"},
        // Values the wheel leaves between whole numbers read as the whole number below, as drawn.
        {9, 0.333f, 0.9f, 2.7f, 4.5f,
         "Step 10" + dot + "level 0.33" + dot + "rising" + dot + "3" + times + dot + "gate"},
        {2, 0.5f, 1.0f, 0.0f, 2.0f,
         "Step 3" + dot + "level 0.50" + dot + "falling" + dot + "1" + times + dot + "soft curve"},
        {3, 0.5f, 1.0f, 0.0f, 3.0f,
         "Step 4" + dot + "level 0.50" + dot + "falling" + dot + "1" + times + dot + "triangle"},
        // Damaged values read as what the canvas draws for them.
        {0, std::numeric_limits<float>::quiet_NaN(), 7.0f, -3.0f, 99.0f,
         "Step 1" + dot + "level 1.00" + dot + "falling" + dot + "1" + times + dot + "flat"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepReadout(c.step, c.level, c.polarity, c.divisions, c.type), c.text);
    // Length is a count, not an index, so it is shown as given, with the singular for 1.
    EXPECT_EQ(lengthReadout(12), "Length 12 steps");
    EXPECT_EQ(lengthReadout(1), "Length 1 step");
}

// Every control of the window says what it does and shows its current value.
struct WindowTips : testing::Test
{
    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the home outlives the instance, the instance outlives the window that refers to
    // its parts, and the content reference is bound after the window has created its editor.
    testing_support::TemporaryHome home{"pulsane_tips_home"};
    testing_support::BareInstance processor;
    ui_tests::OpenWindow window{processor};
    Morlane_Editor& content = *window.content;
};

TEST_F(WindowTips, EveryControlHasATipWithItsValue)
{
    // These settings come before the table below, whose tooltips are read while it is being
    // initialised. The numerator 3 meets an untouched denominator of 16, which gives the "3 : 16"
    // and "dotted eighth" of the first row.
    testing_support::setParameter(processor, kParameter_SequencerRateN, 3.0f);
    testing_support::setParameter(processor, kParameter_SequencerSwing, 62.5f);
    testing_support::setParameter(processor, kParameter_EnvelopeShape, -40.0f);
    testing_support::setParameter(processor, kParameter_PatternNumber, 2.0f);
    // Pattern and step indices start at 0, so this is step 5 of pattern 2. One changed value is
    // enough for a pattern to count as drawn: pattern 3 gets a single type, and pattern 4 is left
    // alone so that it reads as empty.
    processor.sequencerData.stepValues[1][kLaneLevel][4].store(0.25f);
    processor.sequencerData.stepValues[2][kLaneType][0].store(0.0f);
    processor.sequencerData.patternLength[1].store(12.0f);
    auto& c = content;
    // The middle of pattern box k, counted from 1, with boxes 21.5 apart: box 2 gives x 34.25 and
    // box 3 gives x 55.75.
    const auto box = [](int k) { return juce::Point<float>(2.0f + (static_cast<float>(k) - 0.5f) * 21.5f, 10.0f); };
    // A point in the column of step s, counted from 0. Columns are 24 wide from x 84, so step 4
    // gives x 191. The y chooses the lane, or the row of step numbers at y 20.
    const auto cell = [](int s, float y)
    { return juce::Point<float>(84.0f + 24.0f * static_cast<float>(s) + 11.0f, y); };

    const struct
    {
        const char* control;
        juce::String tip;
        const char* contains; // what it must say, among the rest
    } tips[] = {
        {"ratio", c.ratioSelector.getTooltip(), "Step length 3 : 16 of a whole note (dotted eighth)"},
        {"swing", c.swing.slider.getTooltip(), "Swing 62.5 %: the first step of each pair"},
        {"shape", c.shape.slider.getTooltip(), "Shape - 40.0 %: bends the step curves"},
        {"lag", c.lag.slider.getTooltip(), "Lag 5.0 ms: rounds the envelope's edges"},
        {"depth", c.depth.slider.getTooltip(), "above 100 % the shaped signal is also raised"},
        {"pattern box 2", c.patternSelector.getTooltipAt(box(2)), "Pattern 2, playing and shown: has steps drawn."},
        {"pattern box 3", c.patternSelector.getTooltipAt(box(3)), "Pattern 3: has steps drawn. Click to play"},
        {"pattern box 4", c.patternSelector.getTooltipAt(box(4)), "Pattern 4: empty"},
        {"menu button", c.menuButton.getTooltip(), "Pattern commands: copy, paste"},
        {"canvas level", c.canvas.getTooltipAt(cell(4, 100.0f)), "Level of step 5: 0.25. Click or drag"},
        {"canvas polarity", c.canvas.getTooltipAt(cell(4, 204.0f)), "Polarity of step 5: falling."},
        {"canvas divisions", c.canvas.getTooltipAt(cell(4, 230.0f)), "Divisions of step 5: 1"},
        {"canvas type", c.canvas.getTooltipAt(cell(4, 256.0f)), "Type of step 5: flat."},
        {"canvas step numbers", c.canvas.getTooltipAt(cell(4, 20.0f)), "Pattern length: 12 steps."},
        {"menu Paste", c.menu.getTooltipAt(c.menu.getItemArea(Morlane_Menu::pasteItem).getCentre()),
         "Paste: nothing copied yet."},
        {"menu Loop", c.menu.getTooltipAt(c.menu.getItemArea(Morlane_Menu::loopItem).getCentre()),
         "Loop: repeat the active steps"},
        {"scale down", c.scaleDownButton.getTooltip(), "Smaller window (now 1.0"},
        {"scale up", c.scaleUpButton.getTooltip(), "Larger window (now 1.0"},
        {"preset name", c.presetController.presetNameButton.getTooltip(), "Preset \"Default\". Click to open"},
        {"previous", c.presetController.previousButton.getTooltip(), "Previous preset"},
        {"next", c.presetController.nextButton.getTooltip(), "Next preset"},
        {"browse", c.presetController.browseButton.getTooltip(), "Open a preset"},
        {"save", c.presetController.saveButton.getTooltip(), "Save the current sound as a preset"},
    };
    // Compares fragments, so the wording around them can change freely, and uses EXPECT so that
    // one wrong tip does not hide the others.
    for (const auto& t : tips)
        EXPECT_TRUE(t.tip.contains(t.contains)) << t.control << ": " << t.tip;

    // Tips follow what changes: the menu's state, the clipboard, the scale.
    testing_support::Mouse(c.menuButton).click(5, 5);
    EXPECT_TRUE(c.menuButton.getTooltip().startsWith("Close the pattern commands"));
    // Run after the table has recorded the Paste tip for an empty clipboard. The copy must change
    // that tip without the menu being rebuilt.
    c.menu.runCommand(Morlane_Menu::copyItem);
    EXPECT_EQ(c.menu.getTooltipAt(c.menu.getItemArea(Morlane_Menu::pasteItem).getCentre()),
              "Paste the copied pattern over this one.");
    // Calls the editor's click handler directly, without a mouse press. One step up takes the
    // scale from 1.0 to 1.1.
    c.buttonClicked(&c.scaleUpButton);
    EXPECT_TRUE(c.scaleUpButton.getTooltip().contains("now 1.1")) << c.scaleUpButton.getTooltip();
    EXPECT_TRUE(c.canvas.getTooltipAt({40.0f, 100.0f}).isEmpty()) << "the lane labels are no control";
}

// The title area names the product, and the step under the pointer while it
// is over the grid or drawing; the length while it is dragged.
TEST_F(WindowTips, TheTitleAreaReadsOutTheStepUnderThePointer)
{
    auto& c = content;
    const juce::String product = "Pulsane 3.0.1 envelope sequencer";
    // The callback is run by hand instead of waiting for the timer, so the label is up to date at
    // each check and the test does not depend on timing.
    c.timerCallback();
    EXPECT_EQ(c.titleLabel.getText(), product);

    testing_support::Mouse mouse(c.canvas);
    const auto x = [](int s) { return 84.0f + 24.0f * static_cast<float>(s) + 11.0f; };
    // A move with no button held. Step 5 has not been edited, so the readout shows the values a
    // new pattern starts with.
    c.canvas.mouseMove(mouse.event(x(4), 100.0f, {}, 0, false));
    c.timerCallback();
    EXPECT_EQ(c.titleLabel.getText(),
              "Step 5" + dot + "level 1.00" + dot + "falling" + dot + "1" + times + dot + "flat");

    // Presses in step 7 at x 239 and drags to step 8 at x 263. The readout has to follow the drag,
    // not stay with the step first pressed, and y 114 corresponds to level 0.50.
    mouse.down(x(6), 44.0f + 35.0f);
    mouse.drag(x(7), 44.0f + 70.0f);
    c.timerCallback();
    EXPECT_TRUE(c.titleLabel.getText().startsWith("Step 8" + dot + "level 0.50")) << c.titleLabel.getText();
    mouse.drag(2000.0f, 44.0f + 70.0f); // beyond the grid: the last step drawn stays
    c.timerCallback();
    EXPECT_TRUE(c.titleLabel.getText().startsWith("Step 8")) << c.titleLabel.getText();
    mouse.up();

    // A drag that starts in the row of step numbers sets the pattern length. It ends over step
    // index 11, which makes 12 steps.
    mouse.down(x(9), 20.0f);
    mouse.drag(x(11), 20.0f);
    c.timerCallback();
    EXPECT_EQ(c.titleLabel.getText(), "Length 12 steps");
    mouse.up();

    c.canvas.mouseMove(mouse.event(40.0f, 100.0f, {}, 0, false)); // over the lane labels
    c.timerCallback();
    EXPECT_EQ(c.titleLabel.getText(), product);
    // Hovers over a step again first, so that the exit has a readout to clear. No further move
    // follows, so the exit itself must bring the product name back.
    c.canvas.mouseMove(mouse.event(x(3), 100.0f, {}, 0, false));
    c.canvas.mouseExit(mouse.event(x(3), -5.0f, {}, 0, false));
    c.timerCallback();
    EXPECT_EQ(c.titleLabel.getText(), product);
}
} // namespace
