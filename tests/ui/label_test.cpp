/*
 * Checks a label that shows one parameter's value as text. The text is right as soon as the label
 * is built, later changes from another thread appear once the message loop has run, and the
 * painted result is examined pixel by pixel.
 */
#include "ui/label.h"

#include "control_fixture.h"
#include "ui/fonts.h"
#include "ui/palette.h"

namespace
{
using namespace ui_tests;
using morlane::Morlane_Label;

class ValueLabel : public ControlFixture
{
};

TEST_F(ValueLabel, ShowsTheParameterFormattedByTheParameter)
{
    struct Case
    {
        const juce::String& id;
        float plainValue;
        const char* text;
    };
    const Case cases[] = {
        {morlane::kParameter_SequencerSwing, 62.5f, "62.5 %"}, {morlane::kParameter_EnvelopeShape, -40, "- 40.0 %"},
        {morlane::kParameter_EnvelopeLag, 5, "5.0 ms"},        {morlane::kParameter_EnvelopeLag, 120, "120 ms"},
        {morlane::kParameter_EnvelopeDepth, 200, "200.0 %"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Set before the label is built, so the text must come from the value read at
        // construction, not from a later change.
        preset(c.id, c.plainValue);
        Morlane_Label label(processor.parameters, c.id);
        EXPECT_EQ(label.getText(), c.text);
    }
}

TEST_F(ValueLabel, FollowsHostAutomationOnTheMessageThreadAndDrawsItsText)
{
    Morlane_Label label(processor.parameters, morlane::kParameter_EnvelopeLag);
    label.setBounds(0, 0, 110, 20);
    EXPECT_EQ(label.getFont(), morlane::Fonts::label());
    EXPECT_EQ(label.getJustificationType(), juce::Justification(36));
    EXPECT_FALSE(label.isEditable());

    automate(morlane::kParameter_EnvelopeLag, 250);
    // The automation thread has already finished, yet the text is still the default: the label may
    // change on the message thread, and no message has been handled so far.
    EXPECT_EQ(label.getText(), "5.0 ms");
    pumpMessages();
    EXPECT_EQ(label.getText(), "250 ms");

    for (const float scale : {1.0f, 2.0f})
    {
        const auto image = testing_support::paintComponent(label, scale);
        int lit = 0, outside = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // The text must stay within 25 component pixels of the middle. At scale 1 the
                // image is 110 wide, so columns 31 to 79 belong to the text and ink elsewhere
                // counts as outside.
                const auto inText = static_cast<float>(std::abs(x - image.getWidth() / 2)) < 25 * scale;
                const auto ink = near(image.getPixelAt(x, y), morlane::Colours::white, 30);
                lit += inText && ink ? 1 : 0;
                outside += !inText && image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
            }
        // The ink covers an area, so the minimum grows with the square of the scale: 10 pixels at
        // scale 1, 40 at scale 2.
        EXPECT_GT(lit, 10 * scale * scale) << "centred text in the palette's white at scale " << scale;
        EXPECT_EQ(outside, 0) << "no background or frame at scale " << scale;
    }
}

TEST_F(ValueLabel, UnknownParameterStaysEmpty)
{
    Morlane_Label label(processor.parameters, "NoSuchParameter");
    EXPECT_EQ(label.getText(), "");
}
} // namespace
