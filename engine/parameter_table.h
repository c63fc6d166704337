#pragma once

#include "engine/parameter_types.h"
#include "engine/trigger_settings.h"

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
    // Added after the first release, after its seven.
    kTriggerModeIndex = 7,
    kTriggerThresholdIndex = 8,
    kTriggerHoldoffIndex = 9,
    kOneShotIndex = 10,
    kNumParameters = 11
};

// Everything the product knows about one host parameter. Integer parameters show whole
// numbers and step by one, choices show their texts and are held as their index; for
// both the unit and the mapping are not used.
struct ParameterDefinition
{
    const char* id;   // the host's identifier, stored in states and presets
    const char* name; // the display name hosts show
    float minimum;
    float maximum;
    float defaultValue;
    ParameterKind kind;
    ParameterUnit unit;
    ParameterMapping mapping;
    // 0 for the first release's parameters, 1 for those added after it. A state or preset
    // that does not name a parameter of a later release was written before it existed.
    int versionHint = 0;
    const char* const* choices = nullptr; // the texts of a choice, in index order
    int numChoices = 0;
};

namespace detail
{
template <size_t count>
constexpr ParameterDefinition choiceParameter(const TriggerParameterRule& rule,
                                              const std::array<const char*, count>& texts)
{
    return {rule.id,
            rule.name,
            rule.minimum,
            rule.maximum,
            rule.defaultValue,
            ParameterKind::choice,
            ParameterUnit::Text,
            ParameterMapping::Linear,
            1,
            texts.data(),
            static_cast<int>(count)};
}

constexpr ParameterDefinition continuousParameter(const TriggerParameterRule& rule, ParameterUnit unit,
                                                  ParameterMapping mapping)
{
    return {rule.id, rule.name, rule.minimum, rule.maximum, rule.defaultValue, ParameterKind::continuous, unit,
            mapping, 1};
}
} // namespace detail

// The host parameters in host index order: the one table the parameter tree, the
// engine's reading of a block, the formats' parameters and ports and the window's
// controls are made from. The trigger parameters take their value rules from the
// engine's trigger settings.
inline constexpr std::array<ParameterDefinition, kNumParameters> kParameterTable{{
    {"PatternNumber", "Pattern", 1.0f, 8.0f, 1.0f, ParameterKind::integer, ParameterUnit::Text,
     ParameterMapping::Linear},
    {"SequencerRateNum", "Seq Rate Num", 1.0f, 16.0f, 1.0f, ParameterKind::integer, ParameterUnit::Text,
     ParameterMapping::Linear},
    {"SequencerRateDenom", "Seq Rate Denom", 1.0f, 32.0f, 16.0f, ParameterKind::integer, ParameterUnit::Text,
     ParameterMapping::Linear},
    {"SequencerSwing", "Seq Swing", 20.0f, 80.0f, 50.0f, ParameterKind::continuous, ParameterUnit::Percent,
     ParameterMapping::Linear},
    {"EnvelopeShape", "Envelope Shape", -100.0f, 100.0f, 0.0f, ParameterKind::continuous, ParameterUnit::BipolarPercent,
     ParameterMapping::Linear},
    {"EnvelopeLag", "Envelope Lag", 1.0f, 300.0f, 5.0f, ParameterKind::continuous, ParameterUnit::Millisecond,
     ParameterMapping::Cubic},
    {"EnvelopeDepth", "Envelope Depth", 0.0f, 200.0f, 100.0f, ParameterKind::continuous, ParameterUnit::Percent,
     ParameterMapping::Linear},
    detail::choiceParameter(kTriggerModeRule, kTriggerModeChoices),
    detail::continuousParameter(kTriggerThresholdRule, ParameterUnit::Decibel, ParameterMapping::Linear),
    detail::continuousParameter(kTriggerHoldoffRule, ParameterUnit::Millisecond, ParameterMapping::Quadratic),
    detail::choiceParameter(kOneShotRule, kOneShotChoices),
}};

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
inline const juce::String kParameter_TriggerMode{parameterDefinition(kTriggerModeIndex).id};
inline const juce::String kParameter_TriggerThreshold{parameterDefinition(kTriggerThresholdIndex).id};
inline const juce::String kParameter_TriggerHoldoff{parameterDefinition(kTriggerHoldoffIndex).id};
inline const juce::String kParameter_OneShot{parameterDefinition(kOneShotIndex).id};
} // namespace morlane
