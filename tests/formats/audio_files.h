#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace formats
{
// A deterministic test signal: a sine per channel under seeded noise, with a
// slow swell so that every sample differs.
juce::AudioBuffer<float> makeSignal(int channels, int length, double sampleRate, int seed);

// Writes WAV, AIFF, FLAC or Ogg Vorbis, chosen by the file's extension; MP3
// through the lame encoder (from a 16-bit WAV, `bits` then unused).
bool writeAudio(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits = 32);

// A WAV file of `frames` silent frames that declares the given format tag and
// sample size, as other programs write encodings the framework does not read
// (format 3 with 64 bits, 6 A-law, 7 µ-law).
bool writeWavWithEncoding(const juce::File& file, int formatTag, int bitsPerSample, int channels, int frames);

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
