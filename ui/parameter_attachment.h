#pragma once

#include "ui/parameter_listener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace morlane
{
// The one way a control follows and writes a host parameter, found by ID.
// Every change, whoever makes it, reaches the listener on the message thread
// through the framework's attachment (a change on another thread later, as one
// call with the latest value); writes go to the host. Gestures are the
// control's business.
class Morlane_ParameterAttachment
{
public:
    Morlane_ParameterAttachment(juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);
    ~Morlane_ParameterAttachment();

    Morlane_ParameterAttachment(const Morlane_ParameterAttachment&) = delete;
    Morlane_ParameterAttachment& operator=(const Morlane_ParameterAttachment&) = delete;

    // Stores the listener and, when the attachment is live, sends it the current value at once.
    void setListener(Morlane_ParameterListener* newListener);

    // Writes (inside the control's gesture); equal values send nothing to the host.
    void setNormalisedValue(float normalisedValue);
    void setPlainValue(float plainValue);

    void beginGesture();
    void endGesture();

    // Null when the ID names no parameter: the attachment is then inert.
    juce::RangedAudioParameter* getParameter() const { return parameter; }
    // The bound parameter's ID, or the empty string for an inert attachment.
    juce::String getParameterID() const;

private:
    void parameterChangeCallback(float plainValue);

    juce::RangedAudioParameter* parameter = nullptr;
    [[maybe_unused]] juce::AudioProcessorValueTreeState& state;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    Morlane_ParameterListener* listener = nullptr;
};
} // namespace morlane
