#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace morlane
{
// Converts whole recordings from one sample rate to another, offline, with
// Debian's libsoxr at its very high quality (a linear-phase filter that also
// band-limits when the rate goes down). The library compensates its filter's
// delay, so the first output sample is the first input sample's instant and a
// converted file still starts exactly where the original does. Equal rates copy
// the samples unchanged.
class SampleRateConverter
{
public:
    static juce::AudioBuffer<float> convert(const juce::AudioBuffer<float>& input, double inputRate, double outputRate);
    // How many samples a recording of the length has at the output rate.
    static int convertedLength(int inputLength, double inputRate, double outputRate) noexcept;
};
} // namespace morlane
