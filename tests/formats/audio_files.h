#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace formats
{
// A deterministic test signal: a sine per channel under seeded noise, with a
// slow swell so that every sample differs.
juce::AudioBuffer<float> makeSignal(int channels, int length, double sampleRate, int seed);

// Writes WAV, AIFF or FLAC, chosen by the file's extension.
bool writeAudio(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits = 32);

struct LoadedAudio
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool usesFloatingPointData = false;
};
std::optional<LoadedAudio> readAudio(const juce::File& file);

// The first sample where two buffers differ, or -1 when they are equal in
// shape and in every bit of every sample.
juce::int64 firstDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
} // namespace formats
