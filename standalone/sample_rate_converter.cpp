#include "standalone/sample_rate_converter.h"

#include <soxr.h>

#include <cmath>
#include <vector>

namespace morlane
{
int SampleRateConverter::convertedLength(int inputLength, double inputRate, double outputRate) noexcept
{
    if (inputLength <= 0 || !(inputRate > 0.0) || !(outputRate > 0.0))
        return 0;
    return static_cast<int>(std::ceil(static_cast<double>(inputLength) * outputRate / inputRate - 1.0e-9));
}

juce::AudioBuffer<float> SampleRateConverter::convert(const juce::AudioBuffer<float>& input, double inputRate,
                                                      double outputRate)
{
    if (inputRate == outputRate)
        return input;

    const int channels = input.getNumChannels();
    const int outLength = convertedLength(input.getNumSamples(), inputRate, outputRate);
    juce::AudioBuffer<float> output(channels, outLength);
    output.clear();
    if (outLength == 0 || channels == 0)
        return output;

    // One channel after another in separate buffers, as the recording holds them.
    std::vector<const float*> in(static_cast<size_t>(channels));
    std::vector<float*> out(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c)
    {
        in[static_cast<size_t>(c)] = input.getReadPointer(c);
        out[static_cast<size_t>(c)] = output.getWritePointer(c);
    }
    const auto io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    // Very high quality with the pass band as wide as libsamplerate's best
    // (97 % of the lower Nyquist frequency): a 20 kHz tone keeps its level too.
    auto quality = soxr_quality_spec(SOXR_VHQ, 0);
    quality.passband_end = 0.97;
    const auto runtime = soxr_runtime_spec(1);
    size_t written = 0;
    const auto error = soxr_oneshot(inputRate, outputRate, static_cast<unsigned>(channels), in.data(),
                                    static_cast<size_t>(input.getNumSamples()), nullptr, out.data(),
                                    static_cast<size_t>(outLength), &written, &io, &quality, &runtime);
    // Rates the loader accepts never fail; the buffer stays silent if they did.
    jassertquiet(error == nullptr);
    return output;
}
} // namespace morlane
