#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace morlane
{
// Host parameter IDs, in host index order.
inline const juce::String kParameter_PatternNumber{"PatternNumber"};
inline const juce::String kParameter_SequencerRateN{"SequencerRateNum"};
inline const juce::String kParameter_SequencerRateD{"SequencerRateDenom"};
inline const juce::String kParameter_SequencerSwing{"SequencerSwing"};
inline const juce::String kParameter_EnvelopeShape{"EnvelopeShape"};
inline const juce::String kParameter_EnvelopeLag{"EnvelopeLag"};
inline const juce::String kParameter_EnvelopeDepth{"EnvelopeDepth"};

// Creates the seven host parameters and adds them to the tree in host index order.
void addPluginParameters(juce::AudioProcessorValueTreeState& parameters);
} // namespace morlane
