#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace morlane
{
// Opens an audio file that the render tool reads, the input or the sidechain (`what`,
// the word its messages name it by): a mono or stereo file of a format the tool reads,
// at a sample rate from 8 to 384 kHz, holding audio. The message names what is wrong
// otherwise (for a WAV file that cannot be read, its encoding).
juce::Result openAudioInput(juce::AudioFormatManager& formats, const juce::File& file, const juce::String& what,
                            std::unique_ptr<juce::AudioFormatReader>& reader);
} // namespace morlane
