#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace morlane
{
// Creates the host parameters of the parameter table and adds them to the tree
// in host index order, then gives the tree its empty "Parameters" state.
void addPluginParameters(juce::AudioProcessorValueTreeState& parameters);
} // namespace morlane
