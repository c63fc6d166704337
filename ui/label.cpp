/*
 * Formats each value its attachment delivers as the label's text. With a known parameter,
 * setListener in the constructor already delivers the first one.
 */
#include "ui/label.h"

#include "ui/fonts.h"
#include "ui/palette.h"

namespace morlane
{
Morlane_Label::Morlane_Label(juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
    : juce::Label({}, {}), attachment(state, parameterID)
{
    setFont(Fonts::label());
    setColour(juce::Label::textColourId, Colours::white);
    setJustificationType(juce::Justification::centred);
    attachment.setListener(this);
}

Morlane_Label::~Morlane_Label() = default;

void Morlane_Label::parameterChanged(juce::RangedAudioParameter* parameter, float plainValue)
{
    // getText takes a normalised value, so the plain one is converted back first.
    setText(parameter->getText(parameter->convertTo0to1(plainValue), 100), juce::dontSendNotification);
}
} // namespace morlane
