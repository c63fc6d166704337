/*
 * Drives the pattern menu with simulated mouse events and checks what its commands do to the
 * sequencer data. A rig joins a bare processor, the menu and a mouse, and fills the patterns with
 * recognisable levels and lengths. A test picks a pattern through the host parameter, presses an
 * item at its centre, then reads levels and lengths back from the data the menu edits. The edit
 * counter, raised by the menu's callback, shows which presses counted as a change.
 */
#include "engine/parameter_table.h"
#include "support/state/bare_instance.h"
#include "support/ui/ui_events.h"
#include "ui/palette.h"
#include "ui/sequencer/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace morlane;

namespace
{
// The members are built in the order they are declared: the menu takes the processor's parameters
// and the mouse takes the menu, so the processor must come first and the mouse after the menu.
// They are destroyed in reverse, which keeps the references valid to the end.
struct MenuRig
{
    MenuRig()
    {
        menu.sequencerData = &processor.sequencerData;
        menu.setBounds(259, 327, 594, 34);
        menu.onPatternEdited = [this] { ++edits; };
        // Pattern k (0 based) gets length 3 + k and levels that tell the patterns apart.
        for (int p = 0; p < kNumPatterns; ++p)
        {
            processor.sequencerData.patternLength[p].store(static_cast<float>(3 + p));
            for (int s = 0; s < kMaxSteps; ++s)
                processor.sequencerData.stepValues[p][kLaneLevel][s].store(static_cast<float>(p * 32 + s) / 256.0f);
        }
    }

    void selectPattern(int number)
    {
        // The parameter counts patterns from 1 while the data arrays count from 0, so number 3
        // selects index 2. The host call takes a value from 0 to 1, hence the conversion first.
        auto* parameter = processor.parameters.getParameter(kParameter_PatternNumber);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(static_cast<float>(number)));
    }

    void press(int item)
    {
        // Item areas are in the menu's own coordinates, so the menu's position in its parent plays
        // no part.
        const auto centre = menu.getItemArea(item).getCentre();
        mouse.click(centre.x, centre.y);
    }

    float level(int pattern, int step) const
    {
        return processor.sequencerData.stepValues[pattern][kLaneLevel][step].load();
    }
    float length(int pattern) const { return processor.sequencerData.patternLength[pattern].load(); }

    testing_support::BareInstance processor;
    Morlane_Menu menu{processor.parameters, kParameter_PatternNumber};
    testing_support::Mouse mouse{menu};
    int edits = 0;
};

TEST(Menu, ItemsAreLaidOutSideBySideAndCentred)
{
    MenuRig rig;
    const auto first = rig.menu.getItemArea(Morlane_Menu::copyItem);
    const auto last = rig.menu.getItemArea(Morlane_Menu::loopItem);
    for (int i = 1; i < Morlane_Menu::numItems; ++i)
        EXPECT_FLOAT_EQ(rig.menu.getItemArea(i).getX(), rig.menu.getItemArea(i - 1).getRight());
    // The gap left of the first item equals the gap right of the last one in the 594 wide menu.
    EXPECT_NEAR(first.getX(), 594.0f - last.getRight(), 0.01f);
}

TEST(Menu, CommandsActOnTheSelectedPattern)
{
    MenuRig rig;
    rig.selectPattern(3); // index 2, length 5
    rig.press(Morlane_Menu::leftItem);
    // Pattern index 2 holds (64 + step) / 256. Rotating its 5 steps left brings step 1 (65 / 256)
    // to step 0, and the old step 0 (64 / 256) wraps round to step 4.
    EXPECT_FLOAT_EQ(rig.level(2, 0), (64.0f + 1.0f) / 256.0f);
    EXPECT_FLOAT_EQ(rig.level(2, 4), 64.0f / 256.0f);
    EXPECT_FLOAT_EQ(rig.level(0, 0), 0.0f) << "other patterns untouched";

    rig.selectPattern(4); // index 3, length 6
    rig.press(Morlane_Menu::loopItem);
    // Five whole copies of 6 steps fit into 32, so the length becomes 30. The steps past it are
    // filled as well: step 31 repeats step 31 % 6 = 1.
    EXPECT_EQ(rig.length(3), 30.0f);
    EXPECT_FLOAT_EQ(rig.level(3, 6), rig.level(3, 0));
    EXPECT_FLOAT_EQ(rig.level(3, 31), rig.level(3, 1));
    EXPECT_EQ(rig.length(2), 5.0f);
    EXPECT_EQ(rig.edits, 2);
}

TEST(Menu, CopyInOnePatternPasteIntoOthers)
{
    MenuRig rig;
    rig.press(Morlane_Menu::pasteItem); // before any Copy: nothing
    EXPECT_EQ(rig.length(0), 3.0f);
    EXPECT_EQ(rig.edits, 0);

    // Step 9 lies beyond the pattern's length of 3, so this also shows that Copy takes all steps
    // and not just the ones in use.
    rig.processor.sequencerData.stepValues[0][6][9].store(0.5f); // reserve slots travel too
    rig.press(Morlane_Menu::copyItem);
    EXPECT_EQ(rig.edits, 0) << "Copy changes no pattern";
    for (int target : {3, 4})
    {
        // Paste goes to whichever pattern is selected when it is pressed, and the copied values
        // survive the first paste, so one Copy serves both targets.
        rig.selectPattern(target);
        rig.press(Morlane_Menu::pasteItem);
        EXPECT_EQ(rig.length(target - 1), 3.0f);
        for (int s = 0; s < kMaxSteps; ++s)
            EXPECT_EQ(rig.level(target - 1, s), rig.level(0, s));
        EXPECT_EQ(rig.processor.sequencerData.stepValues[target - 1][6][9].load(), 0.5f);
    }
    EXPECT_EQ(rig.edits, 2);
}

TEST(Menu, PressRunsOnceAndHighlightsUntilRelease)
{
    MenuRig rig;
    rig.menu.setColour(Morlane_Menu::backgroundColourId, Colours::grey);
    rig.menu.setColour(Morlane_Menu::foregroundColourId, Colours::white);
    const auto area = rig.menu.getItemArea(Morlane_Menu::leftItem);
    rig.mouse.down(area.getCentreX(), 17.0f);
    EXPECT_FLOAT_EQ(rig.level(0, 0), 1.0f / 256.0f) << "the command runs on the press";
    rig.mouse.drag(area.getX() - 40.0f, 17.0f); // moved off the item
    EXPECT_EQ(rig.menu.getPressedItem(), Morlane_Menu::leftItem);

    // While held, the item's text is drawn in the pressed colour: its brightest pixel is no brighter than grey.
    auto brightestText = [&]
    {
        // Painted at twice the size, so the item's area is doubled in x and the menu's 34 rows
        // become 68.
        const auto image = testing_support::paintComponent(rig.menu, 2.0f);
        float brightest = 0.0f;
        for (int x = static_cast<int>(2 * area.getX()); x < static_cast<int>(2 * area.getRight()); ++x)
            for (int y = 0; y < 68; ++y)
                brightest = std::max(brightest, image.getPixelAt(x, y).getBrightness());
        return brightest;
    };
    // The lower bound proves that text is drawn at all; without it an empty item would pass the
    // next check too.
    EXPECT_GT(brightestText(), Colours::darker.getBrightness() + 0.05f);
    EXPECT_LE(brightestText(), Colours::grey.getBrightness() + 0.001f);
    rig.mouse.up();
    EXPECT_EQ(rig.menu.getPressedItem(), -1);
    EXPECT_GT(brightestText(), Colours::grey.getBrightness() + 0.2f);
    EXPECT_FLOAT_EQ(rig.level(0, 0), 1.0f / 256.0f) << "neither the drag nor the release ran it again";

    // The pattern has 3 steps and was rotated once already, so two more rotations bring it full
    // circle and step 0 holds 0 again.
    rig.mouse.doubleClick(area.getCentreX(), 17.0f); // a double click runs it twice
    EXPECT_FLOAT_EQ(rig.level(0, 0), 0.0f);
}

TEST(Menu, PressesOutsideTheItemsDoNothing)
{
    MenuRig rig;
    rig.menu.setSize(800, 34); // leaves room either side of the items
    rig.mouse.click(2.0f, 17.0f);
    rig.mouse.click(798.0f, 17.0f);
    EXPECT_EQ(rig.edits, 0);
    EXPECT_EQ(rig.menu.getPressedItem(), -1);
}

TEST(Menu, EveryCommandKeepsLengthsOfDamagedStateInRange)
{
    // A state without a length attribute loads 0; a hand-edited one may hold anything.
    for (float length : {0.0f, 40.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        MenuRig rig;
        rig.processor.sequencerData.patternLength[0].store(length);
        for (int item = 0; item < Morlane_Menu::numItems; ++item)
        {
            // The items are pressed in turn on one rig, Copy first, so the damaged length is also
            // what gets copied, and each command works on what the earlier ones left.
            rig.press(item);
            const float now = rig.length(0);
            // Compared by bytes because NaN is not equal to itself; a length left as it was loaded
            // is accepted, and only one that was written must lie from 0 to 32.
            const bool unchanged = std::memcmp(&now, &length, sizeof(float)) == 0;
            EXPECT_TRUE(unchanged || (now >= 0.0f && now <= 32.0f)) << "item " << item << " length " << now;
        }
    }
}
} // namespace
