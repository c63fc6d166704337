#pragma once

#include "engine/parameter_table.h"
#include "plugin/processor.h"
#include "support/realtime_detector.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace morlane::test
{
// A play head whose answer the test sets.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!present)
            return {};
        return info;
    }

    PositionInfo info;
    bool present = true;
};

// A processor driven block by block under a transport the test controls.
struct EngineRig
{
    explicit EngineRig(double rate = 48000.0, int preparedBlock = 512, bool prepare = true) : sampleRate(rate)
    {
        processor.setPlayHead(&head);
        if (prepare)
            processor.prepareToPlay(rate, preparedBlock);
    }

    void set(const juce::String& id, float plain)
    {
        auto* parameter = processor.parameters.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    }

    void setStep(int pattern, int step, float level, float polarity, float divisions, float type)
    {
        auto& lanes = processor.sequencerData.stepValues[pattern];
        lanes[kLaneLevel][step].store(level);
        lanes[kLanePolarity][step].store(polarity);
        lanes[kLaneDivisions][step].store(divisions);
        lanes[kLaneType][step].store(type);
    }

    // A transport that plays on from sample `time` at `bpm`.
    void place(std::int64_t time, bool isPlaying = true)
    {
        head.info.setIsPlaying(isPlaying);
        head.info.setBpm(bpm);
        head.info.setTimeInSamples(time);
        head.info.setPpqPosition(static_cast<double>(time) * bpm / (60.0 * sampleRate));
    }

    // Processes one block of n samples of input (channel, index from the run's start), the
    // transport at `time`; returns the output appended to out (per channel).
    void block(int n, std::int64_t time, const std::function<float(int, std::int64_t)>& input,
               std::vector<std::vector<float>>& out, int channels = 2)
    {
        place(time, playing);
        juce::AudioBuffer<float> buffer(channels, n);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample(c, i, input(c, time + i));
        processor.processBlock(buffer, midi);
        out.resize(static_cast<size_t>(channels));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                out[static_cast<size_t>(c)].push_back(buffer.getSample(c, i));
    }

    // Consecutive blocks of the given sizes from time 0; the output per channel.
    std::vector<std::vector<float>> run(const std::vector<int>& sizes,
                                        const std::function<float(int, std::int64_t)>& input)
    {
        std::vector<std::vector<float>> out;
        std::int64_t time = 0;
        for (int n : sizes)
        {
            block(n, time, input, out);
            time += n;
        }
        return out;
    }

    MorlaneTemplateAudioProcessor processor;
    FakePlayHead head;
    juce::MidiBuffer midi;
    double sampleRate;
    double bpm = 120.0;
    bool playing = true;
};

// The audio thread of a rough host, one block per call: sizes from 0 to 4096, a
// transport that starts, stops, jumps (backwards too) and now and then reports tempo 0,
// and a tone in both channels. The block callback runs inside a watched region whose
// counts are added up in total.
class VariedBlocks
{
public:
    // Runs block number b; false when the output had a value that is not finite.
    bool run(EngineRig& rig, int b)
    {
        const int sizes[] = {1, 7, 64, 256, 512, 512, 480, 1000, 2048, 4096, 0, 33};
        const int n = sizes[random() % 12];
        if (b % 97 == 0)
            playing = !playing;
        if (b % 61 == 0)
        {
            time += static_cast<std::int64_t>(random() % 200000) - 50000; // jumps, backwards too
            ppq = static_cast<double>(time) / 24000.0;
        }
        rig.head.info.setIsPlaying(playing);
        rig.head.info.setBpm(b % 211 == 0 ? 0.0 : 60.0 + static_cast<double>(b % 7) * 30.0);
        rig.head.info.setTimeInSamples(time);
        rig.head.info.setPpqPosition(ppq);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                storage.setSample(c, i, std::sin(0.01f * static_cast<float>(i + b)));
        juce::AudioBuffer<float> buffer(storage.getArrayOfWritePointers(), 2, n);
        {
            WatchedRegion region;
            rig.processor.processBlock(buffer, rig.midi);
            const auto counts = region.counts();
            total.allocations += counts.allocations;
            total.locks += counts.locks;
        }
        bool finite = true;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                finite = finite && std::isfinite(buffer.getSample(c, i));
        time += n;
        ppq += static_cast<double>(n) / 24000.0;
        return finite;
    }

    RealtimeCounts total;

private:
    juce::AudioBuffer<float> storage{2, 4096};
    std::mt19937 random{5};
    std::int64_t time = 0;
    double ppq = -2.0;
    bool playing = true;
};

inline std::vector<int> blocksOf(int size, int total)
{
    std::vector<int> sizes;
    for (int done = 0; done < total; done += size)
        sizes.push_back(std::min(size, total - done));
    return sizes;
}
} // namespace morlane::test
