/*
 * Draws the row of patterns and turns a press into a parameter edit. The press opens a gesture and
 * writes the pattern number, but the marked box moves only when parameterChanged brings the value
 * back. Presses and tooltips share boxAt() to find the box. Pattern numbers start at 1 in the
 * parameter and at 0 in the sequence data and in paint().
 */
#include "ui/pattern_selector.h"

#include "engine/parameter_table.h"
#include "engine/sequencer_rules.h"
#include "ui/control_texts.h"
#include "ui/fonts.h"
#include "ui/palette.h"

namespace morlane
{
Morlane_PatternSelector::Morlane_PatternSelector(juce::AudioProcessorValueTreeState& state, const SequencerData* data)
    : attachment(state, kParameter_PatternNumber), sequenceData(data)
{
    // Same grey as the other boxes, so the current pattern stands out only once another primary
    // colour is set.
    setColour(primaryColourId, Colours::grey);
    setColour(primaryDimColourId, Colours::grey);
    attachment.setListener(this);
}

Morlane_PatternSelector::~Morlane_PatternSelector()
{
    // Deleting the component during a press would otherwise leave the host's edit open.
    if (gestureOpen)
        attachment.endGesture();
}

int Morlane_PatternSelector::boxAt(float x) const
{
    const auto s = slotWidth();
    // At width 324 a slot is 40: box 1 takes 2 to 42 and box 2 takes 42 to 82. Both include 42,
    // and the lower box wins because it is tried first.
    for (int k = 1; k <= kNumPatterns; ++k)
        if (2.0f + static_cast<float>(k - 1) * s <= x && x <= 2.0f + static_cast<float>(k) * s)
            return k;
    return 0;
}

void Morlane_PatternSelector::mouseDown(const juce::MouseEvent& e)
{
    // The margins select nothing and open no edit.
    const int k = boxAt(e.position.x);
    if (k == 0)
        return;
    // A second press before the release joins the open gesture, so one begin is matched by one
    // end.
    if (!gestureOpen)
    {
        attachment.beginGesture();
        gestureOpen = true;
    }
    attachment.setPlainValue(static_cast<float>(k));
}

juce::String Morlane_PatternSelector::getTooltip()
{
    return getTooltipAt(getMouseXYRelative().toFloat());
}

juce::String Morlane_PatternSelector::getTooltipAt(juce::Point<float> position) const
{
    const int k = boxAt(position.x);
    if (k == 0)
        return {};
    const bool content = sequenceData != nullptr && patternHasContent(*sequenceData, k - 1);
    return patternBoxTooltip(k, k == static_cast<int>(currentPattern), content);
}

void Morlane_PatternSelector::mouseUp(const juce::MouseEvent&)
{
    if (gestureOpen)
    {
        gestureOpen = false;
        attachment.endGesture();
    }
}

void Morlane_PatternSelector::paint(juce::Graphics& g)
{
    const auto s = slotWidth();
    const auto h = static_cast<float>(getHeight());
    // Plain value 3 gives index 2, the third box. Before any delivery the value 0 gives -1, which
    // matches no box.
    const auto current = static_cast<int>(currentPattern - 1.0f);

    g.setFont(Fonts::pattern());
    for (int i = 0; i < kNumPatterns; ++i)
    {
        // The outline is narrower than the slot that takes the press: at width 324 the first box
        // is drawn from 4 to 40 but answers from 2 to 42.
        const auto left = 4.0f + static_cast<float>(i) * s;
        g.setColour(i == current ? findColour(primaryColourId) : Colours::grey);
        g.drawRoundedRectangle(left, 2.0f, s - 4.0f, h - 4.0f, 6.0f, 1.0f);

        if (sequenceData != nullptr && patternHasContent(*sequenceData, i))
            g.drawText(juce::String(i + 1), juce::Rectangle<float>(left, 1.0f, s - 4.0f, h - 4.0f),
                       juce::Justification::centred, true);
        else
            g.drawText("-", juce::Rectangle<float>(left, 0.0f, s - 4.0f, h - 4.0f), juce::Justification::centred, true);
    }
}

void Morlane_PatternSelector::parameterChanged(juce::RangedAudioParameter* parameter, float plainValue)
{
    if (parameter->getParameterID() == attachment.getParameterID())
    {
        currentPattern = plainValue;
        repaint();
    }
}
} // namespace morlane
