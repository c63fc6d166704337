/*
 * Paints the shape, text and menu buttons into off-screen images and checks them by their pixels:
 * single points read through at(), or the bounding box that inkBounds finds around one colour.
 * Simulated mouse presses then go to the same button, and the tests look at the Clicks count or
 * the menu's open flag, and in places at a fresh image, to see what the press changed. Points
 * handed to at() are in component pixels and are scaled there, while inkBounds answers in image
 * pixels, so its callers scale their expectations themselves.
 */
#include "ui/menu_button.h"
#include "ui/palette.h"
#include "ui/shape_button.h"
#include "ui/text_button.h"

#include "control_fixture.h"

namespace
{
using namespace ui_tests;
using morlane::Morlane_MenuButton;
using morlane::Morlane_ShapeButton;
using morlane::Morlane_TextButton;

// The tests declare this after the button, so it is destroyed first; they remove it at the end so
// that the button holds no pointer to a dead listener.
struct Clicks : juce::Button::Listener
{
    void buttonClicked(juce::Button*) override { ++count; }
    int count = 0;
};

struct GlyphCase
{
    int shape;
    juce::Point<float> ink, empty; // a point on the stroke, a point the glyph leaves empty
};

TEST(ShapeButton, StrokesEachGlyphAtItsFixedPlaceAtBothScales)
{
    // The points sit on half pixels because at() multiplies by the scale and truncates: (6.5, 10)
    // reads image pixel (6, 10) at scale 1 and (13, 20) at scale 2.
    const GlyphCase cases[] = {
        {0, {6.5f, 10.0f}, {15.0f, 15.0f}}, // upper-left corner
        {1, {10.0f, 12.5f}, {5.0f, 5.0f}},  // lower-right corner
        {2, {8.0f, 10.0f}, {13.0f, 10.0f}}, // chevron left, tip at x 8
        {3, {11.0f, 10.0f}, {6.0f, 10.0f}}, // chevron right, tip at x 12
        {4, {4.5f, 9.5f}, {14.5f, 10.0f}},  // plus centred at (8, 10), not at the button's centre
        {5, {4.5f, 10.0f}, {10.0f, 10.0f}}, // hollow box
    };
    Morlane_ShapeButton button;
    button.setBounds(0, 0, 20, 20);
    button.setColour(Morlane_ShapeButton::foregroundColourId, morlane::Colours::yellow);
    for (const float scale : {1.0f, 2.0f})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "glyph " << c.shape << " at scale " << scale);
            button.setShape(c.shape);
            EXPECT_EQ(button.getShape(), c.shape);
            const auto image = testing_support::paintComponent(button, scale);
            EXPECT_TRUE(near(at(image, scale, c.ink.x, c.ink.y), morlane::Colours::yellow));
            EXPECT_EQ(at(image, scale, c.empty.x, c.empty.y).getAlpha(), 0);
            EXPECT_EQ(at(image, scale, 0.5f, 19.5f).getAlpha(), 0) << "no background or frame";
        }

    // 6 is the first number past the table. With no stroke to sample, the whole image is scanned,
    // and ASSERT stops at the first inked pixel instead of reporting up to 400 failures.
    button.setShape(6);
    const auto image = testing_support::paintComponent(button);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << "a glyph number above 5 draws nothing";
}

TEST(ShapeButton, FiresOnPressAndShowsThePressedColourOnlyWhileHeld)
{
    Morlane_ShapeButton button;
    EXPECT_EQ(button.getName(), "Shape");
    EXPECT_EQ(button.findColour(Morlane_ShapeButton::foregroundColourId), juce::Colours::white);
    EXPECT_EQ(button.findColour(Morlane_ShapeButton::pressedColourId), juce::Colours::grey);
    button.setBounds(0, 0, 20, 20);
    Clicks clicks;
    button.addListener(&clicks);

    button.setVisible(true); // the framework tracks presses only on visible buttons
    testing_support::Mouse mouse(button);
    const juce::Point<float> stroke(6.5f, 10.0f); // glyph 0
    EXPECT_TRUE(near(at(testing_support::paintComponent(button), 1, stroke.x, stroke.y), juce::Colours::white));
    // The count is read before the button is let go, so a button that fired on release would still
    // show 0 here; the second check after mouse.up catches one that fires twice.
    mouse.down(10, 10);
    EXPECT_EQ(clicks.count, 1) << "clicked on press, before release";
    EXPECT_TRUE(near(at(testing_support::paintComponent(button), 1, stroke.x, stroke.y), juce::Colours::grey));
    mouse.up(10, 10);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_TRUE(near(at(testing_support::paintComponent(button), 1, stroke.x, stroke.y), juce::Colours::white));
    button.removeListener(&clicks);
}

// The pixels of the image that carry ink of the given colour.
juce::Rectangle<int> inkBounds(const juce::Image& image, juce::Colour colour)
{
    // Stays empty when nothing matches, which callers test for. Matches at (3, 4) and (7, 5) give
    // x 3, y 4, width 5 and height 2, so getRight() is 8, one past the last inked column. The
    // tolerance of 40 also covers alpha, so for an opaque colour it takes in edge pixels down to
    // alpha 215.
    juce::Rectangle<int> bounds;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (near(image.getPixelAt(x, y), colour, 40))
                bounds = bounds.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                          : bounds.getUnion(juce::Rectangle<int>(x, y, 1, 1));
    return bounds;
}

TEST(TextButton, DrawsItsTextCentredInThePaletteColoursAndFiresOnPress)
{
    Morlane_TextButton button;
    EXPECT_EQ(button.getName(), "Text");
    button.setBounds(0, 0, 480, 20);
    button.text = "Init";
    Clicks clicks;
    button.addListener(&clicks);

    for (const float scale : {1.0f, 2.0f})
    {
        const auto ink = inkBounds(testing_support::paintComponent(button, scale), morlane::Colours::white);
        ASSERT_FALSE(ink.isEmpty()) << scale;
        // Expectation and tolerance both grow with the scale: at scale 2 the centre may lie from
        // 474 to 486 across and from 14 to 26 down.
        EXPECT_NEAR(ink.getCentreX(), 240 * scale, 3 * scale);
        EXPECT_NEAR(ink.getCentreY(), 10 * scale, 3 * scale);
    }

    button.setVisible(true); // the framework tracks presses only on visible buttons
    testing_support::Mouse mouse(button);
    mouse.down(240, 10);
    EXPECT_EQ(clicks.count, 1);
    const auto pressed = testing_support::paintComponent(button);
    // Grey ink alone would not rule out white text still showing beside it, so the absence of
    // white is checked too.
    EXPECT_FALSE(inkBounds(pressed, morlane::Colours::grey).isEmpty());
    EXPECT_TRUE(inkBounds(pressed, morlane::Colours::white).isEmpty());
    mouse.up(240, 10);
    button.removeListener(&clicks);
}

TEST(TextButton, ShortensTextThatDoesNotFit)
{
    Morlane_TextButton button;
    button.setBounds(0, 0, 60, 20);
    button.text = "A preset name far longer than the button";
    const auto ink = inkBounds(testing_support::paintComponent(button), morlane::Colours::white);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.getX(), 0);
    EXPECT_LE(ink.getRight(), 60);
    // The shortened line ends in an ellipsis: three dots on the baseline, nothing above them.
    const auto image = testing_support::paintComponent(button);
    // Counts inked pixels in the last three columns, from the top of the image to the middle of
    // the text's height. Any alpha above 0 counts here, so even faint edges that inkBounds passes
    // over would fail the check.
    int inkAboveLastDot = 0;
    for (int y = 0; y < ink.getY() + ink.getHeight() / 2; ++y)
        for (int x = ink.getRight() - 3; x < ink.getRight(); ++x)
            inkAboveLastDot += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ(inkAboveLastDot, 0);
}

// Only the text takes presses: a press beside a short name in a wide button
// falls through to what lies under it; a name too long for the button fills it.
TEST(TextButton, TakesPressesOnlyWhereItsTextIs)
{
    Morlane_TextButton button;
    button.setBounds(200, 15, 480, 20);
    button.setVisible(true);
    // Declared after the button, so it goes first; a JUCE parent does not own its children, and
    // the button outlives it.
    juce::Component parent;
    parent.setBounds(0, 0, 880, 60);
    parent.setVisible(true);
    parent.addAndMakeVisible(button);
    button.text = "Default";
    const auto ink = inkBounds(testing_support::paintComponent(button), morlane::Colours::white);
    ASSERT_FALSE(ink.isEmpty());
    struct Case
    {
        int x; // in the parent
        bool hits;
    };
    // The ink is measured in the button's own coordinates, hence the 200 added for its place in
    // the parent. Ink from 210 to 270 would give misses at 400 and 480 and hits at 411, 440 and
    // 469. The 10 pixels on either side leave room for a hit area slightly wider than the ink.
    const Case cases[] = {
        {250, false}, // where a click used to open the load dialog
        {200 + ink.getX() - 10, false},
        {200 + ink.getX() + 1, true},
        {200 + ink.getCentreX(), true},
        {200 + ink.getRight() - 1, true},
        {200 + ink.getRight() + 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parent.getComponentAt(c.x, 25) == &button, c.hits) << c.x;

    button.text = "A preset name so long that it fills the whole width of the button, and far more than that";
    // No paint happens between the new text and these lookups, so the hit area has to follow the
    // current text, not a width kept from the last paint. The two points are 1 and 478 within the
    // button's 480 pixels.
    EXPECT_EQ(parent.getComponentAt(201, 25), &button);
    EXPECT_EQ(parent.getComponentAt(678, 25), &button);
}

// The button is shared by both scales, so a pass must end with the menu closed for the next to
// start on the dots. The press opens it, the double-click closes and reopens it, and the final
// click closes it.
TEST(MenuButton, EveryPressTogglesBetweenDotsAndCross)
{
    Morlane_MenuButton button;
    button.setBounds(0, 0, 35, 20);
    // A colour found nowhere else in the drawing, so any red ink could come only from a background
    // fill.
    button.setColour(Morlane_MenuButton::backgroundColourId, juce::Colours::red);
    testing_support::Mouse mouse(button);
    const juce::Point<float> dot(13.0f, 10.5f), centre(17.5f, 10.0f), gap(15.5f, 10.5f);

    for (const float scale : {1.0f, 2.0f})
    {
        auto image = testing_support::paintComponent(button, scale);
        EXPECT_FALSE(button.menuOpen);
        EXPECT_TRUE(near(at(image, scale, dot.x, dot.y), morlane::Colours::white, 30));
        EXPECT_EQ(at(image, scale, gap.x, gap.y).getAlpha(), 0);
        EXPECT_TRUE(inkBounds(image, juce::Colours::red).isEmpty()) << "the background colour is not drawn";

        // Pressed with ctrl held and away from the dots, near the corner: neither the modifier nor
        // the position may stop the toggle.
        mouse.down(3, 3, testing_support::ctrl);
        EXPECT_TRUE(button.isMenuOpen());
        image = testing_support::paintComponent(button, scale);
        EXPECT_TRUE(near(at(image, scale, centre.x, centre.y), morlane::Colours::white, 30));
        EXPECT_EQ(at(image, scale, dot.x, dot.y).getAlpha(), 0);

        mouse.drag(30, 15);
        mouse.up(30, 15);
        EXPECT_TRUE(button.menuOpen) << "release and drag change nothing";
        mouse.doubleClick(17, 10);
        EXPECT_TRUE(button.menuOpen) << "a double-click is two toggles";
        mouse.click(17, 10);
        EXPECT_FALSE(button.menuOpen);
    }
}
} // namespace
