#pragma once

#include "output_file.h"
#include "pcm_quantiser.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace morlane
{
// The WAV file the render tool writes: 32-bit float, or 24- or 16-bit integer
// PCM (16 with dither), through an OutputFile so that nothing appears at the
// target before the file is complete. A float file carries the full format
// chunk that non-PCM WAV files have (with its size field, and the "fact"
// chunk with the length), as other tools expect.
class WavOutput
{
public:
    WavOutput(const juce::File& target, bool replace, double sampleRate, int numChannels, int bitsPerSample);
    ~WavOutput();

    juce::Result open();
    // The first `count` samples of every channel of `block`.
    juce::Result write(const juce::AudioBuffer<float>& block, int count);
    // Completes the file and moves it into place.
    juce::Result finish();

    // Samples beyond full scale that an integer file had to clip.
    juce::int64 clippedSamples() const { return quantiser != nullptr ? quantiser->clippedSamples() : 0; }

    // Gives a float WAV the framework wrote the format chunk of a non-PCM
    // file: the framework leaves out its size field, which readers such as
    // sox then warn about. Changes nothing in any other file.
    static juce::Result completeFloatHeader(const juce::File& file);

private:
    juce::File target;
    OutputFile file;
    double sampleRate;
    int numChannels, bits;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::unique_ptr<PcmQuantiser> quantiser;
    std::vector<std::vector<int>> integers;
};
} // namespace morlane
