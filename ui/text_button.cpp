/*
 * Paints the text member as the whole button, in the colour for the current down state.
 */
#include "ui/text_button.h"

#include "ui/fonts.h"
#include "ui/palette.h"

namespace morlane
{
Morlane_TextButton::Morlane_TextButton() : juce::TextButton("Text")
{
    setTriggeredOnMouseDown(true);
    setColour(foregroundColourId, Colours::white);
    setColour(pressedColourId, Colours::grey);
}

Morlane_TextButton::~Morlane_TextButton() = default;

void Morlane_TextButton::paintButton(juce::Graphics& g, bool, bool)
{
    g.setColour(findColour(isDown() ? pressedColourId : foregroundColourId));
    g.setFont(Fonts::title());
    // Text too wide for the button ends in an ellipsis.
    g.drawText(text, getLocalBounds(), juce::Justification::centred, true);
}
} // namespace morlane
