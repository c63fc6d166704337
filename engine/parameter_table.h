#pragma once

#include "engine/parameter_types.h"

#include <juce_core/juce_core.h>

#include <array>

namespace morlane
{
// Host index of each parameter.
enum ParameterIndex : int
{
    kPatternNumberIndex = 0,
    kRateNumeratorIndex = 1,
    kRateDenominatorIndex = 2,
    kSwingIndex = 3,
    kShapeIndex = 4,
    kLagIndex = 5,
    kDepthIndex = 6,
    kNumParameters = 7
};

// Everything the product knows about one host parameter. Integer parameters
// show whole numbers and step by one; their unit and mapping are not used.
struct ParameterDefinition
{
    const char* id;   // the host's identifier, stored in states and presets
    const char* name; // the display name hosts show
    float minimum;
    float maximum;
    float defaultValue;
    bool isInteger;
    ParameterUnit unit;
    ParameterMapping mapping;
};

// The host parameters in host index order: the one table the parameter tree,
// the engine's reading of a block and the window's controls are made from.
// Version hint 0 throughout: the set has never changed since the first release.
inline constexpr std::array<ParameterDefinition, kNumParameters> kParameterTable{{
    {"PatternNumber", "Pattern", 1.0f, 8.0f, 1.0f, true, ParameterUnit::Text, ParameterMapping::Linear},
    {"SequencerRateNum", "Seq Rate Num", 1.0f, 16.0f, 1.0f, true, ParameterUnit::Text, ParameterMapping::Linear},
    {"SequencerRateDenom", "Seq Rate Denom", 1.0f, 32.0f, 16.0f, true, ParameterUnit::Text, ParameterMapping::Linear},
    {"SequencerSwing", "Seq Swing", 20.0f, 80.0f, 50.0f, false, ParameterUnit::Percent, ParameterMapping::Linear},
    {"EnvelopeShape", "Envelope Shape", -100.0f, 100.0f, 0.0f, false, ParameterUnit::BipolarPercent,
     ParameterMapping::Linear},
    {"EnvelopeLag", "Envelope Lag", 1.0f, 300.0f, 5.0f, false, ParameterUnit::Millisecond, ParameterMapping::Cubic},
    {"EnvelopeDepth", "Envelope Depth", 0.0f, 200.0f, 100.0f, false, ParameterUnit::Percent, ParameterMapping::Linear},
}};

inline constexpr int kParameterVersionHint = 0;

constexpr const ParameterDefinition& parameterDefinition(ParameterIndex index)
{
    return kParameterTable[static_cast<size_t>(index)];
}

// Host parameter IDs, as the window and the tests name them.
inline const juce::String kParameter_PatternNumber{parameterDefinition(kPatternNumberIndex).id};
inline const juce::String kParameter_SequencerRateN{parameterDefinition(kRateNumeratorIndex).id};
inline const juce::String kParameter_SequencerRateD{parameterDefinition(kRateDenominatorIndex).id};
inline const juce::String kParameter_SequencerSwing{parameterDefinition(kSwingIndex).id};
inline const juce::String kParameter_EnvelopeShape{parameterDefinition(kShapeIndex).id};
inline const juce::String kParameter_EnvelopeLag{parameterDefinition(kLagIndex).id};
inline const juce::String kParameter_EnvelopeDepth{parameterDefinition(kDepthIndex).id};
} // namespace morlane
