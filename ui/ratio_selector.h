#pragma once

#include "ui/parameter_attachment.h"
#include "ui/parameter_listener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// The sequencer rate as numerator : denominator in a faint pill. Vertical
// drags or the wheel edit the half under the press; a double-click or
// Alt-click returns both halves to their defaults.
class Morlane_RatioSelector : public juce::Component, public Morlane_ParameterListener, public juce::TooltipClient
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2000300, // kept for the slider's family; not drawn
        foregroundColourId = 0x2000301  // texts, colon and (faintly) the pill
    };

    explicit Morlane_RatioSelector(juce::AudioProcessorValueTreeState& state);
    ~Morlane_RatioSelector() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void parameterChanged(juce::RangedAudioParameter* parameter, float plainValue) override;
    // The step length, with its note value where it has a common name.
    juce::String getTooltip() override;

private:
    enum Part
    {
        none = 0,
        numerator = 1,
        denominator = 2
    };

    Part partAt(float x) const;
    Morlane_ParameterAttachment& attachmentFor(Part part);
    float& valueFor(Part part);
    void endPressGesture();

    Morlane_ParameterAttachment numeratorAttachment;
    Morlane_ParameterAttachment denominatorAttachment;
    juce::String numeratorText{"0"};
    juce::String denominatorText{"0"};
    float numeratorValue = 0.0f;
    float denominatorValue = 0.0f;
    Part activePart = none;  // chosen by the last ordinary press or wheel event
    Part pressedPart = none; // the part whose edit an ordinary press holds open
    float referenceY = 0.0f;
    bool resetPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_RatioSelector)
};
} // namespace morlane
