// What converting a looped file to the device's rate costs: ten seconds of
// stereo at 44.1 kHz to 48 kHz (and 96 kHz down to 48 kHz), through the
// Standalone's converter (libsoxr, very high quality) and, as the same-run
// baseline, libsamplerate's best sinc converter, the other Debian library of
// comparable quality. Each also reports its quality as counters, measured once
// on a 1 kHz and a 20 kHz tone (THD+N against the ideal tone at the new rate,
// in dB) and on a 30 kHz tone going from 96 kHz to 48 kHz (what is left of it
// in dB: the stop band's rejection).

#include "standalone/sample_rate_converter.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using Buffer = juce::AudioBuffer<float>;
using Converter = std::function<Buffer(const Buffer&, double, double)>;

Buffer viaLibsamplerate(const Buffer& input, double inputRate, double outputRate)
{
    const int channels = input.getNumChannels();
    const int frames = input.getNumSamples();
    const int outFrames = morlane::SampleRateConverter::convertedLength(frames, inputRate, outputRate);
    std::vector<float> interleaved(static_cast<size_t>(frames * channels));
    std::vector<float> converted(static_cast<size_t>(outFrames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            interleaved[static_cast<size_t>(i * channels + c)] = input.getSample(c, i);
    SRC_DATA data{};
    data.data_in = interleaved.data();
    data.data_out = converted.data();
    data.input_frames = frames;
    data.output_frames = outFrames;
    data.src_ratio = outputRate / inputRate;
    data.end_of_input = 1;
    src_simple(&data, SRC_SINC_BEST_QUALITY, channels);
    Buffer output(channels, outFrames);
    output.clear();
    for (int i = 0; i < static_cast<int>(data.output_frames_gen); ++i)
        for (int c = 0; c < channels; ++c)
            output.setSample(c, i, converted[static_cast<size_t>(i * channels + c)]);
    return output;
}

Buffer viaProduct(const Buffer& input, double inputRate, double outputRate)
{
    return morlane::SampleRateConverter::convert(input, inputRate, outputRate);
}

Buffer tone(double frequency, double rate, int length)
{
    Buffer buffer(1, length);
    for (int i = 0; i < length; ++i)
        buffer.setSample(
            0, i, 0.5f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * frequency * i / rate)));
    return buffer;
}

double decibels(double ratio)
{
    return 20.0 * std::log10(std::max(ratio, 1.0e-20));
}

// The converted tone's error against the ideal one, over the middle half.
double thdPlusNoise(const Converter& convert, double frequency, double from, double to)
{
    const auto converted = convert(tone(frequency, from, 48000), from, to);
    const int n = converted.getNumSamples();
    const auto ideal = tone(frequency, to, n);
    double error = 0.0, signal = 0.0;
    for (int i = n / 4; i < 3 * n / 4; ++i)
    {
        const double difference = converted.getSample(0, i) - ideal.getSample(0, i);
        error += difference * difference;
        signal += static_cast<double>(ideal.getSample(0, i)) * ideal.getSample(0, i);
    }
    return decibels(std::sqrt(error / signal));
}

double stopBandLeft(const Converter& convert)
{
    const auto converted = convert(tone(30000.0, 96000.0, 96000), 96000.0, 48000.0);
    const int n = converted.getNumSamples();
    return decibels(converted.getRMSLevel(0, n / 4, n / 2) / (0.5 / std::sqrt(2.0)));
}

Buffer tenSecondsOfStereo(double rate)
{
    const int length = static_cast<int>(10.0 * rate);
    Buffer buffer(2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto x = 0.5f * std::sin(0.05f * static_cast<float>(i));
        buffer.setSample(0, i, x);
        buffer.setSample(1, i, -x);
    }
    return buffer;
}

void convertTenSeconds(benchmark::State& state, const Converter& convert)
{
    const double from = static_cast<double>(state.range(0));
    const auto input = tenSecondsOfStereo(from);
    for (auto _ : state)
        benchmark::DoNotOptimize(convert(input, from, 48000.0));
    state.counters["thdn_1k_dB"] = thdPlusNoise(convert, 1000.0, 44100.0, 48000.0);
    state.counters["thdn_20k_dB"] = thdPlusNoise(convert, 20000.0, 44100.0, 48000.0);
    state.counters["stopband_30k_dB"] = stopBandLeft(convert);
    state.SetItemsProcessed(state.iterations() * input.getNumSamples());
}

void SampleRateConversion_Soxr(benchmark::State& state)
{
    convertTenSeconds(state, viaProduct);
}

void SampleRateConversion_LibsamplerateBaseline(benchmark::State& state)
{
    convertTenSeconds(state, viaLibsamplerate);
}
} // namespace

BENCHMARK(SampleRateConversion_Soxr)->Arg(44100)->Arg(96000)->Unit(benchmark::kMillisecond);
BENCHMARK(SampleRateConversion_LibsamplerateBaseline)->Arg(44100)->Arg(96000)->Unit(benchmark::kMillisecond);
