#pragma once

#include "standalone/loop_audio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace morlane
{
// Reads an audio file for the loop into memory (message thread): WAV, AIFF,
// FLAC, Ogg Vorbis and MP3, mono or stereo (of more channels the first two), up
// to kMaxSeconds long.
class AudioFileLoader
{
public:
    static constexpr double kMaxSeconds = 600.0;

    // A file as read, at its own rate.
    struct Recording
    {
        juce::AudioBuffer<float> samples; // two channels
        double sampleRate = 0.0;
    };

    AudioFileLoader();

    // The file's samples; otherwise a message for the user naming the problem.
    juce::Result load(const juce::File& file, Recording& recording) const;
    // The recording at the device's rate.
    static std::unique_ptr<LoopAudio> prepareForDevice(const Recording& recording, double deviceRate);

    // By its extension: a file this loader offers to read ("*.wav;*.flac;...").
    bool isAudioFile(const juce::File& file) const;
    juce::String wildcard() const;

private:
    juce::AudioFormatManager formats;
};
} // namespace morlane
