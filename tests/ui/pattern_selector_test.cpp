/*
 * Drives a pattern selector with simulated mouse input, then checks the parameter value, the
 * gestures the host recorded and the painted pixels. Each click case sets a start pattern, builds
 * a fresh 176 by 20 selector, runs its edit and compares the result with the host's log. The paint
 * tests look at one outline pixel and the inner ink of every box, with and without pattern data
 * behind the control.
 */
#include "ui/pattern_selector.h"

#include "control_fixture.h"
#include "ui/palette.h"

#include <cmath>
#include <functional>

namespace
{
using namespace ui_tests;
using morlane::Morlane_PatternSelector;
using testing_support::Mouse;

// Adds nothing to the shared fixture; the name groups these tests in a suite of their own.
class PatternSelector : public ControlFixture
{
};

TEST_F(PatternSelector, PressSelectsTheSlotUnderItAndMarginsOpenNoEdit)
{
    // Eight slots fill the width between two margins of 2: (176 - 4) / 8 = 21.5. Slot 3 therefore
    // runs from 45 to 66.5, which is why a click at x 50 selects 3.
    constexpr float s = 21.5f; // slot width at 176 pixels
    struct Case
    {
        const char* name;
        int start;
        std::function<void(Mouse&)> edit;
        int expected;
        // "+" opens a gesture, "=" sends a value and "-" closes the gesture. An empty text means
        // the host must see nothing at all.
        const char* hostSees; // P = PatternNumber
    };
    const Case cases[] = {
        {"left edge of the first slot", 4, [](Mouse& m) { m.click(2, 10); }, 1, "+P =P -P"},
        {"a slot boundary belongs to the lower slot", 4, [](Mouse& m) { m.click(2 + s, 10); }, 1, "+P =P -P"},
        {"just past the boundary", 4, [](Mouse& m) { m.click(2 + s + 0.1f, 10); }, 2, "+P =P -P"},
        {"right edge of the last slot", 4, [](Mouse& m) { m.click(2 + 8 * s, 10); }, 8, "+P =P -P"},
        {"left margin", 4, [](Mouse& m) { m.click(1.9f, 10); }, 4, ""},
        {"right margin", 4, [](Mouse& m) { m.click(174.5f, 10); }, 4, ""},
        {"the current pattern again sends no value", 3, [](Mouse& m) { m.click(50, 10); }, 3, "+P -P"},
        {"any modifiers select", 1,
         [](Mouse& m) { m.click(100, 10, testing_support::ctrl.withFlags(juce::ModifierKeys::shiftModifier)); }, 5,
         "+P =P -P"},
        {"a double-click is two edits", 1, [](Mouse& m) { m.doubleClick(60, 10); }, 3, "+P =P -P +P -P"},
        {"drag and wheel do nothing", 1,
         [](Mouse& m)
         {
             // The press falls in slot 1, which is already current, so no value is sent. The drag
             // ends at x 160, in slot 8, and must not select it.
             m.down(10, 10);
             m.drag(160, 10);
             m.wheel(160, 10, 1.0f);
             m.up();
         },
         1, "+P -P"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        preset(morlane::kParameter_PatternNumber, static_cast<float>(c.start));
        // Built anew for each case, after the start value is set, so no press state carries over.
        Morlane_PatternSelector selector(processor.parameters, &processor.sequencerData);
        selector.setBounds(0, 0, 176, 20);
        Mouse mouse(selector);
        c.edit(mouse);
        EXPECT_EQ(plain(morlane::kParameter_PatternNumber), static_cast<float>(c.expected));
        EXPECT_EQ(host.log().replace("PatternNumber", "P"), c.hostSees);
        // A begin without its end would leave the host believing that the control is still held.
        EXPECT_EQ(host.openGestures(), 0);
    }
}

// The ink of box i (light pixels inside its outline), as a bounding box.
juce::Rectangle<int> markIn(const juce::Image& image, float scale, int box)
{
    constexpr float s = 21.5f;
    juce::Rectangle<int> bounds;
    const auto boxLeft = 4 + static_cast<float>(box) * s;
    // Cuts off the outline at both sides: for box 0 at scale 1 the columns 7 to 17 are searched.
    const auto left = static_cast<int>((boxLeft + 3) * scale), right = static_cast<int>((boxLeft + s - 7) * scale);
    for (int y = static_cast<int>(4 * scale); y < static_cast<int>(16 * scale); ++y)
        for (int x = left; x < right; ++x)
            if (image.getPixelAt(x, y).getAlpha() > 120)
                bounds = bounds.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                          : bounds.getUnion(juce::Rectangle<int>(x, y, 1, 1));
    // Stays empty when no pixel is opaque enough, so callers must test for that before they trust
    // the height.
    return bounds;
}

TEST_F(PatternSelector, PaintsNumbersForContentDashesForEmptyAndOutlinesTheCurrentPattern)
{
    Morlane_PatternSelector selector(processor.parameters, &processor.sequencerData);
    selector.setBounds(0, 0, 176, 20);
    selector.setColour(Morlane_PatternSelector::primaryColourId, morlane::Colours::white);
    // One changed level is enough for a pattern to count as content. Index 2 is the third pattern,
    // so box 2 must show a digit.
    processor.sequencerData.stepValues[2][morlane::kLaneLevel][5].store(0.5f);
    // The parameter counts from 1 and the boxes from 0, so 6 makes box 5 current.
    automate(morlane::kParameter_PatternNumber, 6);
    // Automation reaches the control through the message queue, so it has to be delivered before
    // painting.
    pumpMessages();

    constexpr float s = 21.5f;
    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        const auto image = testing_support::paintComponent(selector, scale);
        for (int box = 0; box < 8; ++box)
        {
            SCOPED_TRACE(box);
            // Left outline edge, half way down; compared by colour only (the 1-pixel line is anti-aliased).
            const auto edge = image.getPixelAt(static_cast<int>((4 + static_cast<float>(box) * s) * scale),
                                               static_cast<int>(10 * scale));
            EXPECT_GT(edge.getAlpha(), 60);
            EXPECT_TRUE(sameHue(edge, box == 5 ? morlane::Colours::white : morlane::Colours::grey));
            const auto mark = markIn(image, scale, box);
            // Stops here because an empty mark has height 0 and would pass as a dash.
            ASSERT_FALSE(mark.isEmpty());
            if (box == 2)
                EXPECT_GE(mark.getHeight(), 5 * scale) << "a digit";
            else
                EXPECT_LE(mark.getHeight(), 2 * scale) << "a dash";
        }
    }
}

TEST_F(PatternSelector, WithoutDataOrParameterItShowsEmptyBoxesAndNoneCurrent)
{
    juce::AudioProcessorValueTreeState::ParameterLayout none;
    // Has no parameters but shares the fixture's processor, so an edit sent by mistake would still
    // appear in the host's log.
    juce::AudioProcessorValueTreeState empty(processor, nullptr, "Empty", std::move(none));
    Morlane_PatternSelector selector(empty);
    selector.setBounds(0, 0, 176, 20);
    // A current box would be outlined in this colour, so red makes a wrong highlight differ from
    // the expected grey.
    selector.setColour(Morlane_PatternSelector::primaryColourId, juce::Colours::red);
    Mouse mouse(selector);
    mouse.click(50, 10);
    EXPECT_EQ(host.log(), "");
    const auto image = testing_support::paintComponent(selector);
    for (int box = 0; box < 8; ++box)
        EXPECT_TRUE(sameHue(image.getPixelAt(static_cast<int>(4 + static_cast<float>(box) * 21.5f), 10),
                            morlane::Colours::grey));
}
} // namespace
