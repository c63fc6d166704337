#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace torture
{
// Audio channels as a host hands them to a plug-in, each with a guard zone
// before and after it holding a sentinel pattern, so that a write outside the
// block shows. All memory is taken at construction; view() and the checks never
// allocate.
class GuardedBuffer
{
public:
    GuardedBuffer(int maxChannels, int maxSamples);

    // A buffer over the first numChannels channels and numSamples samples.
    juce::AudioBuffer<float>& view(int numChannels, int numSamples);

    float* channel(int index) { return channels[static_cast<size_t>(index)]; }
    int capacity() const { return maxSamples; }

    // True when everything outside the block of the last view still holds the
    // sentinel: the guard zones, what lies past the block's end and the
    // channels not in the view. A quick check looks at the guard zones and the
    // samples right after the block; a full one at all of the memory. On
    // failure, the channel and the offset from the block's first sample of the
    // first changed value.
    bool guardsIntact(bool full, int& badChannel, int& badOffset) const;

    static constexpr int guardSamples = 256;

private:
    int maxChannels, maxSamples;
    std::vector<float> storage;
    std::vector<float*> channels;
    juce::AudioBuffer<float> buffer;
    int lastChannels = 0, lastSamples = 0;
};
} // namespace torture
