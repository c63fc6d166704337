/*
 * Binds to one parameter and carries values both ways. Changes arrive through the framework's
 * attachment and parameterChangeCallback; writes go straight to the parameter, whose own
 * notification brings them back to the listener. With an unknown ID both pointers stay null and no
 * value passes either way.
 */
#include "ui/parameter_attachment.h"

namespace morlane
{
Morlane_ParameterAttachment::Morlane_ParameterAttachment(juce::AudioProcessorValueTreeState& treeState,
                                                         const juce::String& parameterID)
    : parameter(treeState.getParameter(parameterID)), state(treeState)
{
    if (parameter != nullptr)
        attachment = std::make_unique<juce::ParameterAttachment>(
            *parameter, [this](float plainValue) { parameterChangeCallback(plainValue); }, nullptr);
}

Morlane_ParameterAttachment::~Morlane_ParameterAttachment() = default;

void Morlane_ParameterAttachment::setListener(Morlane_ParameterListener* newListener)
{
    // Stored before the initial update, because that update arrives through
    // parameterChangeCallback, which reads this field. Passing null stops the calls.
    listener = newListener;
    if (listener != nullptr && attachment != nullptr)
        attachment->sendInitialUpdate();
}

void Morlane_ParameterAttachment::setNormalisedValue(float normalisedValue)
{
    // Going through the plain value snaps it to the parameter's range: with whole steps from 1 to
    // 8, 0.5 becomes 4.5, snaps to 5 and is sent as 4/7, about 0.571.
    if (parameter != nullptr)
        setPlainValue(parameter->convertFrom0to1(normalisedValue));
}

void Morlane_ParameterAttachment::setPlainValue(float plainValue)
{
    if (parameter == nullptr)
        return;

    // The framework's own attachment compares for exact equality; a value that
    // only differs by rounding in the plain/normalised round trip must not reach
    // the host as an edit, so the comparison here is approximate.
    const auto normalised = parameter->convertTo0to1(plainValue);
    if (!juce::approximatelyEqual(parameter->getValue(), normalised))
        parameter->setValueNotifyingHost(normalised);
}

void Morlane_ParameterAttachment::beginGesture()
{
    if (attachment != nullptr)
        attachment->beginGesture();
}

void Morlane_ParameterAttachment::endGesture()
{
    if (attachment != nullptr)
        attachment->endGesture();
}

juce::String Morlane_ParameterAttachment::getParameterID() const
{
    return parameter != nullptr ? parameter->getParameterID() : juce::String();
}

void Morlane_ParameterAttachment::parameterChangeCallback(float plainValue)
{
    if (listener != nullptr)
        listener->parameterChanged(parameter, plainValue);
}
} // namespace morlane
