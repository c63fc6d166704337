#pragma once

#include "plugin/shell/processor.h"

#include <map>

namespace formats
{
// How a host drives the processor: parameter values in the units the plug-in
// shows, the transport, and the block size.
struct HostSettings
{
    std::map<juce::String, float> parameters;
    double bpm = 120.0;
    double startPpq = 0.0;
    bool playing = true;
    int blockSize = 512;
};

void applyParameters(MorlaneTemplateAudioProcessor& processor, const std::map<juce::String, float>& values);

// Runs the processor over the whole input as a host would, in place on a copy:
// the bus layout of the input's channel count, prepareToPlay, then blocks with
// a play head that plays from settings.startPpq (or no play head at all when
// the transport is stopped).
juce::AudioBuffer<float> runInProcess(MorlaneTemplateAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                      double sampleRate, const HostSettings& settings);
} // namespace formats
