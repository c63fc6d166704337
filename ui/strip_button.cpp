/*
 * Draws a framed button whose content is either a line of text or a glyph. The setters store the
 * new content and repaint only when it differs, and paintButton reads it back, with a glyph taking
 * precedence over the text. leftAligned is a plain field, so changing it needs a repaint from the
 * owner.
 */
#include "ui/strip_button.h"

#include "ui/fonts.h"
#include "ui/palette.h"

namespace morlane
{
Morlane_StripButton::Morlane_StripButton() : juce::Button("StripButton")
{
    setTriggeredOnMouseDown(true);
    setWantsKeyboardFocus(false);
    setColour(foregroundColourId, Colours::white);
    setColour(pressedColourId, Colours::light);
}

Morlane_StripButton::~Morlane_StripButton() = default;

void Morlane_StripButton::setText(const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    // The title is the name given to screen readers, so a button showing a glyph can still be
    // announced by its text.
    setTitle(text);
    repaint();
}

void Morlane_StripButton::setGlyph(Glyph newGlyph)
{
    if (newGlyph == glyph)
        return;
    glyph = newGlyph;
    repaint();
}

void Morlane_StripButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    // Disabled (play without a device): dimmed.
    const auto colour =
        findColour(down ? pressedColourId : foregroundColourId).withMultipliedAlpha(isEnabled() ? 1.0f : 0.35f);
    // The half-pixel inset puts the one-pixel frame line on whole pixels instead of smearing it
    // over two.
    const auto bounds = getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(highlighted ? Colours::dark : Colours::darker);
    g.fillRoundedRectangle(bounds, 3.0f);
    // The frame's alpha multiplies the dimming above: when disabled it is 0.35 * 0.45, about 0.16
    // of the colour's own.
    g.setColour(colour.withMultipliedAlpha(0.45f));
    g.drawRoundedRectangle(bounds, 3.0f, 1.0f);

    g.setColour(colour);
    const auto centre = bounds.getCentre();
    if (glyph == Glyph::play)
    {
        juce::Path triangle;
        triangle.addTriangle(centre.x - 4.0f, centre.y - 6.0f, centre.x - 4.0f, centre.y + 6.0f, centre.x + 6.0f,
                             centre.y);
        g.fillPath(triangle);
        return;
    }
    if (glyph == Glyph::stop)
    {
        g.fillRect(juce::Rectangle<float>(10.0f, 10.0f).withCentre(centre));
        return;
    }
    g.setFont(Fonts::label());
    const auto area = getLocalBounds().reduced(8, 0);
    // The final true shortens text that does not fit with an ellipsis.
    g.drawText(text, area, leftAligned ? juce::Justification::centredLeft : juce::Justification::centred, true);
}
} // namespace morlane
