#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace morlane
{
// What a control implements to follow a host parameter. Always called on the
// message thread, with the plain value in the parameter's own range.
class Morlane_ParameterListener
{
public:
    virtual ~Morlane_ParameterListener() = default;
    virtual void parameterChanged(juce::RangedAudioParameter* parameter, float plainValue) = 0;
};
} // namespace morlane
