#pragma once

#include "engine/envelope_engine.h"
#include "engine/host_position.h"
#include "engine/parameter_table.h"
#include "engine/sequencer_data.h"
#include "engine/transport_follower.h"
#include "support/engine/fake_play_head.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace morlane::test
{
// The envelope engine on plain buffers, driven block by block under a transport the test
// controls. The parameters are one atomic value each, in their own units, as the host's
// automation leaves them; every block reads them and the play head once, as the plug-in's
// block callback does.
struct EngineRig
{
    explicit EngineRig(double rate = 48000.0, int preparedBlock = 512, bool prepare = true) : sampleRate(rate)
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            parameters[i].store(kParameterTable[i].defaultValue);
        if (prepare)
            engine.prepare(rate, preparedBlock);
    }

    // A parameter by its host ID, in its own unit.
    std::atomic<float>& parameter(const juce::String& id)
    {
        const auto found = std::find_if(kParameterTable.begin(), kParameterTable.end(),
                                        [&id](const ParameterDefinition& p) { return id == p.id; });
        return parameters[static_cast<size_t>(found - kParameterTable.begin())];
    }

    void set(const juce::String& id, float plain) { parameter(id).store(plain); }

    void setStep(int pattern, int step, float level, float polarity, float divisions, float type)
    {
        auto& lanes = sequencerData.stepValues[pattern];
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

    // One block in place: the parameters and the play head read (the transport followed
    // from block to block), then the engine, given the trigger settings, the notes of
    // `events` (which the block then clears) and the sidechain.
    void process(juce::AudioBuffer<float>& buffer)
    {
        juce::ScopedNoDenormals noDenormals;
        ParameterValues values;
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = parameters[i].load();
        const auto host =
            transport.follow(readHostPosition(playHead), buffer.getNumSamples(), engine.getClock().getSampleRate());
        report = engine.process(buffer, inputs, outputs, host, values, triggers, events, sidechain);
        events.clear();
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
        process(buffer);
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

    SequencerData sequencerData;
    std::atomic<float> hostTempo{120.0f};
    std::atomic<int> currentStep{0};
    std::array<std::atomic<float>, kNumParameters> parameters;
    EnvelopeEngine engine{sequencerData, hostTempo, currentStep};
    TransportFollower transport;
    FakePlayHead head;
    juce::AudioPlayHead* playHead = &head; // nullptr: no play head at all
    int inputs = 2, outputs = 2;           // the plug-in's channel counts
    TriggerSettings triggers;
    TriggerEventList events;
    SidechainInput sidechain;
    BlockReport report; // the last block's
    double sampleRate;
    double bpm = 120.0;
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
