#pragma once

#include "ui/parameter_attachment.h"
#include "ui/parameter_listener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// A thin horizontal slider bound to one continuous parameter: a track and a
// rounded thumb. A press jumps the thumb under the mouse, Shift adjusts finely,
// a double-click or Alt-click returns to the default, the wheel nudges. It
// always draws the value the parameter echoes back.
class Morlane_Slider : public juce::Component, public Morlane_ParameterListener, public juce::TooltipClient
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2000300, // track
        foregroundColourId = 0x2000301  // thumb and centre mark
    };

    Morlane_Slider(juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);
    ~Morlane_Slider() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void parameterChanged(juce::RangedAudioParameter* parameter, float plainValue) override;
    // What the parameter does and its value as it shows it.
    juce::String getTooltip() override;

    // A small dot at the middle of the track; set by the owner after construction.
    bool showsCentreMark = false;

private:
    float valueAt(float x) const;
    bool isLive() const { return attachment.getParameter() != nullptr; }

    Morlane_ParameterAttachment attachment;
    float value = 0.0f; // normalised, as last shown
    float referenceX = 0.0f;
    float thumbWidth = 11.0f;
    bool resetPending = false;
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_Slider)
};
} // namespace morlane
