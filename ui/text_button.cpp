/*
 * Draws a single line of text as a button and narrows the clickable area to it. hitTest measures
 * with the same font paintButton draws with, so the two must change together.
 */
#include "ui/text_button.h"

#include "ui/fonts.h"
#include "ui/palette.h"

#include <algorithm>
#include <cstdlib>

namespace morlane
{
Morlane_TextButton::Morlane_TextButton() : juce::TextButton("Text")
{
    setTriggeredOnMouseDown(true);
    setColour(foregroundColourId, Colours::white);
    setColour(pressedColourId, Colours::grey);
}

Morlane_TextButton::~Morlane_TextButton() = default;

bool Morlane_TextButton::hitTest(int x, int y)
{
    constexpr int margin = 6;
    const int textWidth = juce::roundToInt(Fonts::title().getStringWidthFloat(text)) + 2 * margin;
    const int width = std::min(getWidth(), textWidth);
    // Doubled distances avoid halving odd widths: 100 pixels wide with 28 of text gives 40,
    // accepting x from 30 to 70.
    return y >= 0 && y < getHeight() && std::abs(2 * x - getWidth()) <= width;
}

void Morlane_TextButton::paintButton(juce::Graphics& g, bool, bool)
{
    g.setColour(findColour(isDown() ? pressedColourId : foregroundColourId));
    g.setFont(Fonts::title());
    g.drawText(text, getLocalBounds(), juce::Justification::centred, true);
}
} // namespace morlane
