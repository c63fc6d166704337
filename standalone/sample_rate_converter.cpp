#include "standalone/sample_rate_converter.h"

#include <cmath>
#include <vector>

namespace morlane
{
namespace
{
// Zeros of the kernel on each side at the full pass band, and table steps per input sample.
constexpr int kZeroCrossings = 24;
constexpr int kTableSteps = 512;
constexpr double kKaiserBeta = 9.0;
// Pass band as a share of the lower Nyquist frequency.
constexpr double kPassBand = 0.95;

double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// The kernel at distances 0 .. kZeroCrossings (in units of the cut-off's period).
std::vector<float> kernelTable()
{
    std::vector<float> table(kZeroCrossings * kTableSteps + 2);
    const double norm = besselI0(kKaiserBeta);
    for (size_t i = 0; i < table.size(); ++i)
    {
        const double x = static_cast<double>(i) / kTableSteps;
        const double r = x / kZeroCrossings;
        const double window = r >= 1.0 ? 0.0 : besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / norm;
        const double sinc =
            x == 0.0 ? 1.0 : std::sin(juce::MathConstants<double>::pi * x) / (juce::MathConstants<double>::pi * x);
        table[i] = static_cast<float>(sinc * window);
    }
    return table;
}
} // namespace

int SampleRateConverter::convertedLength(int inputLength, double inputRate, double outputRate) noexcept
{
    if (inputLength <= 0 || !(inputRate > 0.0) || !(outputRate > 0.0))
        return 0;
    return static_cast<int>(std::ceil(static_cast<double>(inputLength) * outputRate / inputRate - 1.0e-9));
}

juce::AudioBuffer<float> SampleRateConverter::convert(const juce::AudioBuffer<float>& input, double inputRate,
                                                      double outputRate)
{
    const int inLength = input.getNumSamples();
    const int channels = input.getNumChannels();
    if (inputRate == outputRate)
        return input;

    const int outLength = convertedLength(inLength, inputRate, outputRate);
    juce::AudioBuffer<float> output(channels, outLength);
    output.clear();
    if (outLength == 0)
        return output;

    static const std::vector<float> table = kernelTable();
    // Cut-off relative to the input's Nyquist frequency.
    const double cutoff = kPassBand * std::min(1.0, outputRate / inputRate);
    const double step = inputRate / outputRate;
    const double reach = kZeroCrossings / cutoff;

    std::vector<float> weights(static_cast<size_t>(2 * std::ceil(reach) + 2));
    for (int j = 0; j < outLength; ++j)
    {
        const double centre = j * step;
        const int first = std::max(0, static_cast<int>(std::ceil(centre - reach)));
        const int last = std::min(inLength - 1, static_cast<int>(std::floor(centre + reach)));
        int count = 0;
        for (int k = first; k <= last; ++k)
        {
            const double position = std::abs(centre - k) * cutoff * kTableSteps;
            const auto index = static_cast<size_t>(position);
            const double fraction = position - static_cast<double>(index);
            const float w = index + 1 < table.size()
                                ? static_cast<float>(table[index] + fraction * (table[index + 1] - table[index]))
                                : 0.0f;
            weights[static_cast<size_t>(count++)] = w * static_cast<float>(cutoff);
        }
        for (int c = 0; c < channels; ++c)
        {
            const float* in = input.getReadPointer(c);
            double sum = 0.0;
            for (int n = 0; n < count; ++n)
                sum += static_cast<double>(weights[static_cast<size_t>(n)]) * in[first + n];
            output.setSample(c, j, static_cast<float>(sum));
        }
    }
    return output;
}
} // namespace morlane
