#pragma once

#include "engine/parameter_types.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace morlane
{
// A continuous host parameter with the chosen response curve and value text.
std::unique_ptr<juce::AudioParameterFloat> createContinuousParameter(int versionHint, const juce::String& parameterID,
                                                                     const juce::String& name, juce::Range<float> range,
                                                                     float defaultValue, ParameterUnit unit,
                                                                     ParameterMapping mapping);

// An integer host parameter (linear, step 1) showing whole numbers.
std::unique_ptr<juce::AudioParameterInt> createIntegerParameter(int versionHint, const juce::String& parameterID,
                                                                const juce::String& name, juce::Range<int> range,
                                                                int defaultValue, ParameterUnit unit);

// A choice host parameter showing the choices' texts, held as the choice's index.
std::unique_ptr<juce::AudioParameterChoice> createChoiceParameter(int versionHint, const juce::String& parameterID,
                                                                  const juce::String& name,
                                                                  const juce::StringArray& choices, int defaultIndex);
} // namespace morlane
