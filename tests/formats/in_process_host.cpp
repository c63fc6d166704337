/*
 * Plays a buffer through a processor inside this process, with no plug-in format in between.
 * runInProcess sets layout and parameters, prepares the processor and then moves a play head along
 * with the blocks; PlayingTransport derives the musical position from the sample count that the
 * loop stores in it.
 */
#include "in_process_host.h"

namespace formats
{
namespace
{
class PlayingTransport : public juce::AudioPlayHead
{
public:
    PlayingTransport(double rate, double tempo, double firstPpq) : sampleRate(rate), bpm(tempo), startPpq(firstPpq) {}

    juce::int64 samples = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setBpm(bpm);
        // At 48 kHz and 120 bpm, 24000 samples give 24000 * 120 / 2880000 = 1 quarter note past
        // the start.
        info.setPpqPosition(startPpq + static_cast<double>(samples) * bpm / (60.0 * sampleRate));
        info.setTimeInSamples(samples);
        return info;
    }

private:
    double sampleRate, bpm, startPpq;
};
} // namespace

void applyParameters(MorlaneTemplateAudioProcessor& processor, const std::map<juce::String, float>& values)
{
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.parameters.getParameter(id);
        jassert(parameter != nullptr);
        // The host side of a parameter takes 0 to 1, so the shown unit goes through the
        // parameter's own range.
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }
}

juce::AudioBuffer<float> runInProcess(MorlaneTemplateAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                      double sampleRate, const HostSettings& settings)
{
    const auto set = input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    processor.setBusesLayout(layout);
    applyParameters(processor, settings.parameters);

    PlayingTransport transport(sampleRate, settings.bpm, settings.startPpq);
    processor.setPlayHead(settings.playing ? &transport : nullptr);
    processor.setRateAndBufferSizeDetails(sampleRate, settings.blockSize);
    processor.prepareToPlay(sampleRate, settings.blockSize);

    juce::AudioBuffer<float> output(input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += settings.blockSize)
    {
        const int count = std::min(settings.blockSize, output.getNumSamples() - start);
        // Refers to output's memory, so the result lands there without a copy. The last block may
        // be shorter.
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), output.getNumChannels(), start, count);
        transport.samples = start;
        processor.processBlock(block, midi);
    }
    // transport ends with this function, so the processor must not keep its address.
    processor.setPlayHead(nullptr);
    processor.releaseResources();
    return output;
}
} // namespace formats
