/*
 * Exercises a two-part ratio control whose left half edits the numerator and right half the
 * denominator. A table of mouse edits is replayed on fresh controls, and each case checks both
 * values plus the exact order of gesture and value events the host saw. Further tests sample
 * painted pixels at two scales, follow automation to the screen and confirm that a control without
 * parameters stays harmless.
 */
#include "ui/ratio_selector.h"

#include "control_fixture.h"
#include "ui/palette.h"

#include <functional>

namespace
{
using namespace ui_tests;
using morlane::Morlane_RatioSelector;
using testing_support::alt;
using testing_support::Mouse;
using testing_support::shift;

// Spelled out because the click count comes after the modifiers in the mouse helper's argument
// list.
constexpr auto kNone = juce::ModifierKeys();

// Drags up (positive pixels) or down from (x, 12), one pixel per event, and releases.
std::function<void(Mouse&)> dragUp(float x, int pixels)
{
    // Captures by value, since the returned function runs long after the arguments of this call
    // are gone.
    return [x, pixels](Mouse& m)
    {
        m.down(x, 12);
        // Screen y grows downwards, so a positive count has to lower y: dragUp(10, 17) ends at y
        // -5, and dragUp(50, -9) at y 21.
        const int direction = pixels >= 0 ? 1 : -1;
        for (int i = 1; i <= std::abs(pixels); ++i)
            m.drag(x, 12.0f - static_cast<float>(i * direction));
        m.up();
    };
}

// One row of the table: start values, the edit, the values afterwards and the host's view in
// order. The order matters because a reset opens both gestures before it writes either value.
struct RatioCase
{
    const char* name;
    int startNumerator, startDenominator;
    std::function<void(Mouse&)> edit;
    int numerator, denominator;
    const char* hostSees; // N numerator, D denominator: "+" begin, "=" set, "-" end
};

class RatioSelector : public ControlFixture
{
};

TEST_F(RatioSelector, DragsWheelAndResetsEditTheRightHalfInsideMatchedGestures)
{
    // In a double-click the first press opens and closes a gesture on the half under the pointer,
    // then the second press resets. From 4/8 on the left that reads "+N -N" followed by "+N +D =N
    // =D -N -D". At 1/16 the reset still opens both gestures but sends no values.
    const RatioCase cases[] = {
        {"16 pixels up is not yet a numerator step", 1, 16, dragUp(10, 16), 1, 16, "+N -N"},
        {"the 17th pixel raises the numerator by one", 1, 16, dragUp(10, 17), 2, 16, "+N =N -N"},
        {"the 34th pixel by two", 1, 16, dragUp(10, 34), 3, 16, "+N =N =N -N"},
        {"the denominator rises every 9 pixels", 1, 16, dragUp(50, 9), 1, 17, "+D =D -D"},
        {"8 pixels are not enough for it", 1, 16, dragUp(50, 8), 1, 16, "+D -D"},
        {"dragging down lowers", 1, 16, dragUp(50, -9), 1, 15, "+D =D -D"},
        {"a large jump crosses several steps at once", 1, 16,
         [](Mouse& m)
         {
             // From y 12 to -88 is 100 pixels in a single event. The denominator climbs six steps,
             // from 16 to 22, yet the host gets one value and not six.
             m.down(50, 12);
             m.drag(50, -88);
             m.up();
         },
         1, 22, "+D =D -D"},
        {"the numerator stops at its top", 16, 16, dragUp(10, 40), 16, 16, "+N -N"},
        {"double-click on the left half resets both", 4, 8, [](Mouse& m) { m.doubleClick(10, 12); }, 1, 16,
         "+N -N +N +D =N =D -N -D"},
        {"double-click on the right half resets both", 4, 8, [](Mouse& m) { m.doubleClick(50, 12); }, 1, 16,
         "+D -D +N +D =N =D -N -D"},
        {"alt-click resets", 4, 8, [](Mouse& m) { m.click(50, 12, alt); }, 1, 16, "+N +D =N =D -N -D"},
        {"a reset at the defaults writes nothing", 1, 16, [](Mouse& m) { m.click(50, 12, alt); }, 1, 16, "+N +D -N -D"},
        {"drags after a reset press change nothing", 4, 8,
         [](Mouse& m)
         {
             m.click(10, 12);
             // The second press carries click count 2 and resets at once. The following 72 pixels
             // of drag would be enough to raise the numerator, so an unchanged 1 proves that the
             // reset press started no drag.
             m.down(10, 12, kNone, 2);
             m.drag(10, -60);
             m.up();
         },
         1, 16, "+N -N +N +D =N =D -N -D"},
        {"wheel on the right half edits only the denominator", 4, 16, [](Mouse& m) { m.wheel(50, 12, 0.2f); }, 4, 18,
         "+D =D -D"},
        {"a reversed wheel on the left half lowers the numerator", 8, 16, [](Mouse& m) { m.wheel(10, 12, 0.2f, true); },
         7, 16, "+N =N -N"},
        {"a fine wheel step short of the next integer writes nothing", 1, 16,
         [](Mouse& m) { m.wheel(50, 12, 0.2f, false, shift); }, 1, 16, "+D -D"},
        {"sideways scrolling is no edit", 1, 16, [](Mouse& m) { m.wheel(50, 12, 0.0f); }, 1, 16, ""},
        {"a wheel on the other half mid-drag leaves the drag's edit to the drag", 1, 16,
         [](Mouse& m)
         {
             m.down(10, 12);
             // The wheel opens and closes its own denominator gesture inside the open numerator
             // gesture, taking 16 to 18. The drag then continues from its press: 20 pixels up pass
             // the 17 needed for one step, so 1 becomes 2.
             m.wheel(50, 12, 0.2f);
             m.drag(10, -8);
             m.up();
         },
         2, 18, "+N +D =D -D =N -N"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both values are set before the control is built, so each case starts from its own ratio
        // and not from the previous result.
        preset(morlane::kParameter_SequencerRateN, static_cast<float>(c.startNumerator));
        preset(morlane::kParameter_SequencerRateD, static_cast<float>(c.startDenominator));
        Morlane_RatioSelector selector(processor.parameters);
        // At 64 pixels wide the halves meet at x 32, so the cases use x 10 for the numerator and x
        // 50 for the denominator.
        selector.setBounds(0, 0, 64, 23);
        Mouse mouse(selector);
        c.edit(mouse);
        EXPECT_EQ(plain(morlane::kParameter_SequencerRateN), static_cast<float>(c.numerator));
        EXPECT_EQ(plain(morlane::kParameter_SequencerRateD), static_cast<float>(c.denominator));
        EXPECT_EQ(host.log().replace("SequencerRateNum", "N").replace("SequencerRateDenom", "D"), c.hostSees);
        EXPECT_EQ(host.openGestures(), 0);
    }
}

// Pixels of text ink (nearly opaque foreground) in a column range of the image.
int inkIn(const juce::Image& image, int fromX, int toX)
{
    // The limit of 200 leaves out the pill, whose alpha of 0.125 is about 32 of 255, and the faint
    // edges of the glyphs.
    int ink = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = fromX; x < toX; ++x)
            ink += image.getPixelAt(x, y).getAlpha() > 200 ? 1 : 0;
    return ink;
}

TEST_F(RatioSelector, PaintsPillColonAndBothTextsAndFollowsAutomation)
{
    Morlane_RatioSelector selector(processor.parameters);
    selector.setBounds(0, 0, 64, 23);
    // Set to a colour that is easy to detect, so the scan at the end of the loop can show that it
    // is not painted.
    selector.setColour(Morlane_RatioSelector::backgroundColourId, juce::Colours::red);

    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        const auto image = testing_support::paintComponent(selector, scale);
        const auto pill = at(image, scale, 2.5f, 11.5f);
        EXPECT_TRUE(sameHue(pill, morlane::Colours::white));
        EXPECT_NEAR(pill.getFloatAlpha(), 0.125f, 0.01f);
        EXPECT_EQ(at(image, scale, 20.5f, 0.5f).getAlpha(), 0) << "nothing above the pill";
        EXPECT_GT(at(image, scale, 32.0f, 9.5f).getAlpha(), 200) << "upper colon dot";
        EXPECT_GT(at(image, scale, 32.0f, 13.5f).getAlpha(), 200) << "lower colon dot";
        EXPECT_LT(at(image, scale, 32.0f, 11.5f).getAlpha(), 100) << "between the dots";
        const auto s = static_cast<int>(scale);
        // Ink grows with the area, hence the square of the scale: more than 5 pixels at scale 1
        // and more than 20 at scale 2.
        EXPECT_GT(inkIn(image, 8 * s, 26 * s), 5 * s * s) << "numerator text around x 16";
        EXPECT_GT(inkIn(image, 38 * s, 58 * s), 5 * s * s) << "denominator text around x 48";
        // White and grey have equal red and green, so a clear surplus of red could come only from
        // the background colour. The margin of 40 allows for rounding in nearly transparent
        // pixels.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_LT(image.getPixelAt(x, y).getRed() - image.getPixelAt(x, y).getGreen(), 40)
                    << "the background colour is not drawn";
    }

    // "1" becomes "12" once host automation has reached the message thread.
    const auto before = inkIn(testing_support::paintComponent(selector), 0, 30);
    automate(morlane::kParameter_SequencerRateN, 12);
    // Nothing may change yet, because the new value is still waiting for the message thread.
    // Columns 0 to 29 hold the numerator without the colon at x 32.
    EXPECT_EQ(inkIn(testing_support::paintComponent(selector), 0, 30), before);
    pumpMessages();
    EXPECT_GT(inkIn(testing_support::paintComponent(selector), 0, 30), before);
}

TEST_F(RatioSelector, InertWithoutItsParameters)
{
    juce::AudioProcessorValueTreeState::ParameterLayout none;
    juce::AudioProcessorValueTreeState empty(processor, nullptr, "Empty", std::move(none));
    Morlane_RatioSelector selector(empty);
    selector.setBounds(0, 0, 64, 23);
    Mouse mouse(selector);
    mouse.doubleClick(10, 12);
    // Thirty pixels are well past the 9 that move a working denominator, so the empty log is not
    // due to a drag that was too short.
    dragUp(50, 30)(mouse);
    mouse.wheel(10, 12, 1.0f);
    EXPECT_EQ(host.log(), "");
    EXPECT_GT(inkIn(testing_support::paintComponent(selector), 0, 30), 0) << "shows \"0\"";
}
} // namespace
