/*
 * Adapts two parts of the framework's look: where a tooltip may go and how an alert box is
 * painted. For tooltips, getTooltipBounds narrows the allowed area through onScreenPart, then
 * leaves the placing to the base class. The alert is painted entirely here, in layers whose order
 * matters: outline, background, icon, text.
 */
#include "ui/window_look.h"

#include "ui/framework_look.h"

namespace morlane
{
namespace
{
// The width the framework's alert window keeps free for the icon, left of the text.
constexpr int kIconColumn = 80;
} // namespace

Morlane_WindowLook::Morlane_WindowLook()
{
    useWindowLook(*this);
}

juce::Rectangle<int> Morlane_WindowLook::onScreenPart(const juce::Component& component, juce::Rectangle<int> area,
                                                      juce::Point<int> correction)
{
    if (!component.isShowing())
        return area;
    // The display is looked up at the real position, framework position plus correction. Its user
    // area is then shifted back by the same amount to suit getLocalArea. With the component at (0,
    // 0), a correction of (100, 50) and a 1920 by 1080 user area at the origin, the visible part
    // ends at x 1820, y 1030.
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect(component.getScreenBounds() + correction);
    if (display == nullptr)
        return area;
    const auto visible = area.getIntersection(component.getLocalArea(nullptr, display->userArea - correction));
    // An empty area would leave a tooltip no room, so the whole area is returned instead.
    return visible.isEmpty() ? area : visible;
}

juce::Rectangle<int> Morlane_WindowLook::getTooltipBounds(const juce::String& tipText, juce::Point<int> position,
                                                          juce::Rectangle<int> parentArea)
{
    // Without a tooltipParent the area passes through unchanged; without a screenCorrection the
    // shift is zero.
    if (tooltipParent != nullptr)
        parentArea =
            onScreenPart(*tooltipParent, parentArea, screenCorrection ? screenCorrection() : juce::Point<int>());
    return LookAndFeel_V4::getTooltipBounds(tipText, position, parentArea);
}

void Morlane_WindowLook::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                      juce::TextLayout& textLayout)
{
    // As the framework draws it, except that the icon lies whole in its column
    // (the framework's reaches past the alert's top left corner and is cut off).
    juce::ignoreUnused(textArea);
    constexpr float cornerSize = 4.0f;
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle(alert.getLocalBounds().toFloat(), cornerSize, 2.0f);
    const auto bounds = alert.getLocalBounds().reduced(1);
    // The 2 px outline is centred on the edge, so 1 px of it lies inside the alert. Clipping to
    // the bounds reduced by 1 keeps the fill off that pixel, which is why the outline can be drawn
    // first.
    g.reduceClipRegion(bounds);
    g.setColour(alert.findColour(juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle(bounds.toFloat(), cornerSize);

    int iconSpace = 0;
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        // Spans x 14 to 70, inside the 80 px column.
        const auto icon = juce::Rectangle<float>(14.0f, 22.0f, 56.0f, 56.0f);
        juce::Path shape;
        juce::Colour colour;
        char character = '!';
        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            shape.addTriangle(icon.getCentreX(), icon.getY(), icon.getRight(), icon.getBottom(), icon.getX(),
                              icon.getBottom());
            shape = shape.createPathWithRoundedCorners(5.0f);
            colour = juce::Colour(0x66ff2a00);
        }
        else
        {
            shape.addEllipse(icon);
            colour = juce::Colour(0xff00b0b9).withAlpha(0.4f);
            character = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        }
        juce::GlyphArrangement glyphs;
        // The character sits in the lower four fifths of the icon, y 33.2 to 78, where the
        // triangle is wide enough for it.
        glyphs.addFittedText({icon.getHeight() * 0.6f, juce::Font::bold}, juce::String::charToString(character),
                             icon.getX(), icon.getY() + icon.getHeight() * 0.2f, icon.getWidth(),
                             icon.getHeight() * 0.8f, juce::Justification::centred, false);
        glyphs.createPath(shape);
        // Even-odd filling turns the character, added to the same path, into a hole that shows the
        // background.
        shape.setUsingNonZeroWinding(false);
        g.setColour(colour);
        g.fillPath(shape);
        iconSpace = kIconColumn;
    }

    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    // The text starts at x 81 beside an icon and at x 1 without one.
    const juce::Rectangle<int> text(bounds.getX() + iconSpace, 30, bounds.getWidth(),
                                    bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw(g, text.toFloat());
}
} // namespace morlane
