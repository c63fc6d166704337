#pragma once

#include "engine/parameter_table.h"
#include "engine/sequencer_data.h"
#include "engine/sequencer_rules.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

// Everything a state chunk or preset can change in a plug-in instance, captured so
// tests can compare whole states bit for bit. An instance is anything with the
// processor's `sequencerData`, `parameters` and `presetManager`: the plug-in's
// processor or a BareInstance.
namespace testing_support
{
// Every parameter of the table, in host index order.
inline const std::array<juce::String, morlane::kNumParameters> kParameterIds = []
{
    std::array<juce::String, morlane::kNumParameters> ids;
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = morlane::kParameterTable[i].id;
    return ids;
}();

struct StateSnapshot
{
    std::vector<juce::uint32> bits; // lengths, then every step of every slot, as raw float bits
    std::array<float, morlane::kNumParameters> parameters{};
    juce::String presetPath;

    bool operator==(const StateSnapshot& other) const
    {
        return bits == other.bits && parameters == other.parameters && presetPath == other.presetPath;
    }
};

inline juce::uint32 bitsOf(float value)
{
    juce::uint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

template <typename Instance> StateSnapshot capture(Instance& processor)
{
    StateSnapshot snapshot;
    auto& data = processor.sequencerData;
    for (auto& length : data.patternLength)
        snapshot.bits.push_back(bitsOf(length.load()));
    for (auto& pattern : data.stepValues)
        for (auto& slot : pattern)
            for (auto& step : slot)
                snapshot.bits.push_back(bitsOf(step.load()));
    for (size_t i = 0; i < kParameterIds.size(); ++i)
        snapshot.parameters[i] = processor.parameters.getRawParameterValue(kParameterIds[i])->load();
    snapshot.presetPath = processor.presetManager.presetPath;
    return snapshot;
}

template <typename Instance> void setParameter(Instance& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

// A state unlike the defaults everywhere, so that any change shows.
template <typename Instance> void mark(Instance& processor)
{
    auto& data = processor.sequencerData;
    for (int p = 0; p < morlane::kNumPatterns; ++p)
    {
        data.patternLength[p].store(static_cast<float>(3 + p));
        for (int l = 0; l < morlane::kNumLaneSlots; ++l)
            for (int s = 0; s < morlane::kMaxSteps; ++s)
                data.stepValues[p][l][s].store(0.5f + 0.001f * static_cast<float>(p * 256 + l * 32 + s));
    }
    setParameter(processor, morlane::kParameter_PatternNumber, 3.0f);
    setParameter(processor, morlane::kParameter_SequencerRateD, 8.0f);
    setParameter(processor, morlane::kParameter_SequencerSwing, 61.0f);
    setParameter(processor, morlane::kParameter_EnvelopeDepth, 150.0f);
    processor.presetManager.presetPath = "/marked/Marked.ml";
}

// Random lengths 1..32, random floats of every magnitude within each stored
// lane's range, random parameter values within their ranges.
template <typename Instance> void randomise(Instance& processor, std::mt19937& random)
{
    auto& data = processor.sequencerData;
    std::uniform_int_distribution<int> length(1, 32);
    std::uniform_int_distribution<juce::uint32> bits;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int p = 0; p < morlane::kNumPatterns; ++p)
    {
        data.patternLength[p].store(static_cast<float>(length(random)));
        for (int l = 0; l < morlane::kNumLanes; ++l)
            for (int s = 0; s < morlane::kMaxSteps; ++s)
            {
                float value = unit(random);
                if ((s & 1) != 0) // every other step: any float the lane holds, down to the tiniest
                {
                    do
                    {
                        const auto b = bits(random);
                        std::memcpy(&value, &b, sizeof value);
                    } while (!(value >= 0.0f && value <= morlane::laneMaximum(l)));
                }
                data.stepValues[p][l][s].store(value);
            }
    }
    for (const auto& id : kParameterIds)
        processor.parameters.getParameter(id)->setValueNotifyingHost(unit(random));
}

// Counts the change messages a broadcaster delivers.
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter(juce::ChangeBroadcaster& b) : broadcaster(b) { broadcaster.addChangeListener(this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener(this); }
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }

    // Delivers what is pending and returns how many messages arrived in all.
    int delivered()
    {
        broadcaster.dispatchPendingMessages();
        return count;
    }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};
} // namespace testing_support
