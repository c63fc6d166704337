/*
 * Keeps a single flag, menuOpen, which a press flips and from which both the glyph and the tooltip
 * are chosen.
 */
#include "ui/menu_button.h"

#include "ui/control_texts.h"
#include "ui/palette.h"

namespace morlane
{
Morlane_MenuButton::Morlane_MenuButton()
{
    setColour(backgroundColourId, Colours::grey);
    setColour(foregroundColourId, Colours::white);
}

Morlane_MenuButton::~Morlane_MenuButton() = default;

juce::String Morlane_MenuButton::getTooltip()
{
    return menuButtonTooltip(menuOpen);
}

void Morlane_MenuButton::mouseDown(const juce::MouseEvent&)
{
    menuOpen = !menuOpen;
    // The flag is public, and setting it elsewhere does not redraw the glyph; only this press
    // handler does.
    repaint();
}

void Morlane_MenuButton::paint(juce::Graphics& g)
{
    g.setColour(findColour(foregroundColourId));
    const auto cx = static_cast<float>(getWidth()) / 2.0f;
    const auto cy = static_cast<float>(getHeight()) / 2.0f;

    if (menuOpen)
    {
        // Two separate diagonals in one path, each reaching 4 pixels from the centre both ways.
        juce::Path cross;
        cross.startNewSubPath(cx - 4.0f, cy - 4.0f);
        cross.lineTo(cx + 4.0f, cy + 4.0f);
        cross.startNewSubPath(cx - 4.0f, cy + 4.0f);
        cross.lineTo(cx + 4.0f, cy - 4.0f);
        g.strokePath(cross, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else
    {
        // Left edges of dots 3 wide with gaps of 2: with cx at 10 they start at 4, 9 and 14.
        for (const auto left : {cx - 6.0f, cx - 1.0f, cx + 4.0f})
            g.fillEllipse(left, cy - 1.0f, 3.0f, 3.0f);
    }
}
} // namespace morlane
