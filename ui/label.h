#pragma once

#include "ui/parameter_attachment.h"
#include "ui/parameter_listener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// Shows one parameter's value as the parameter itself formats it, unit
// included. It follows the parameter, never a slider, and is not editable.
class Morlane_Label : public juce::Label, public Morlane_ParameterListener
{
public:
    Morlane_Label(juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);
    ~Morlane_Label() override;

    void parameterChanged(juce::RangedAudioParameter* parameter, float plainValue) override;

private:
    Morlane_ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_Label)
};
} // namespace morlane
