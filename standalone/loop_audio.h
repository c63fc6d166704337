#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace morlane
{
// An audio file ready for the loop: two channels (a mono file on both) at the
// rate of the device that plays it. Never changed once handed to the audio
// thread.
struct LoopAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};
} // namespace morlane
