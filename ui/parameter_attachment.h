#pragma once

#include "ui/parameter_listener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace morlane
{
// The one way a control follows and writes a host parameter, found by ID.
// Every change, whoever makes it, reaches the listener once on the message
// thread; writes go to the host. Gestures are the control's business.
//
// Changes made through the parameter's listeners arrive through the
// framework's attachment. The plug-in's VST3 layer applies host automation on
// the audio thread without calling them, so the attachment also looks at the
// parameter kPollHz times a second and delivers a value it has not delivered.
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

    static constexpr int kPollHz = 30;

private:
    class Poll;

    void parameterChangeCallback(float plainValue);
    // Delivers the plain value unless it is the one delivered last.
    void deliver(float plainValue);

    juce::RangedAudioParameter* parameter = nullptr;
    [[maybe_unused]] juce::AudioProcessorValueTreeState& state;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    Morlane_ParameterListener* listener = nullptr;
    std::unique_ptr<Poll> poll;
    float lastDelivered = 0.0f;
    bool delivered = false;
};
} // namespace morlane
