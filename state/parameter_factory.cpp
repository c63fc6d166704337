/*
 * Builds three kinds of host parameter for the caller to add to its processor or tree. A
 * continuous one takes its pair of curve functions from the mapping and its text function from the
 * unit, while integer and choice ones use neither. The text conversions are stored in the returned
 * parameter and run after the factory call has ended, so they capture by value what they need.
 */
#include "state/parameter_factory.h"

#include "engine/mapping_curves.h"
#include "engine/value_formatters.h"

namespace morlane
{
namespace
{
using CurveFunction = float (*)(float, float, float);

// Two functions that must undo each other over the same range: map turns the host's 0 to 1
// position into a value, unmap turns the value back. Both take the range's start, its end and then
// the number to convert.
struct CurvePair
{
    CurveFunction map;
    CurveFunction unmap;
};

CurvePair curvesFor(ParameterMapping mapping)
{
    // An unlisted mapping falls back to linear, so both pointers are always set.
    switch (mapping)
    {
    case ParameterMapping::Quadratic:
        return {morlaneQuadraticMapFunction, morlaneQuadraticUnMapFunction};
    case ParameterMapping::BipolarQuadratic:
        return {morlaneBipolarQuadraticMapFunction, morlaneBipolarQuadraticUnMapFunction};
    case ParameterMapping::Cubic:
        return {morlaneCubicMapFunction, morlaneCubicUnMapFunction};
    case ParameterMapping::Linear:
    default:
        return {morlaneLinearMapFunction, morlaneLinearUnMapFunction};
    }
}

// Text shares the millisecond case here, so a continuous parameter with that unit is shown by
// createMillisecondValue.
juce::String (*continuousFormatterFor(ParameterUnit unit))(float, int)
{
    switch (unit)
    {
    case ParameterUnit::Percent:
        return createPercentValue;
    case ParameterUnit::BipolarPercent:
        return createBipolarPercentValue;
    case ParameterUnit::Decibel:
        return createDecibelValue;
    case ParameterUnit::Text:
    case ParameterUnit::Millisecond:
    default:
        return createMillisecondValue;
    }
}
} // namespace

std::unique_ptr<juce::AudioParameterFloat> createContinuousParameter(int versionHint, const juce::String& parameterID,
                                                                     const juce::String& name, juce::Range<float> range,
                                                                     float defaultValue, ParameterUnit unit,
                                                                     ParameterMapping mapping)
{
    const CurvePair curves = curvesFor(mapping);
    // No interval or snap function is given, so a value inside the range is not rounded to steps.
    juce::NormalisableRange<float> normalisableRange(range.getStart(), range.getEnd(), curves.map, curves.unmap);

    const auto formatter = continuousFormatterFor(unit);
    auto attributes = juce::AudioParameterFloatAttributes().withLabel("").withStringFromValueFunction(
        [formatter](float value, int maximumLength) { return formatter(value, maximumLength); });

    return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID(parameterID, versionHint), name,
                                                       normalisableRange, defaultValue, attributes);
}

std::unique_ptr<juce::AudioParameterInt> createIntegerParameter(int versionHint, const juce::String& parameterID,
                                                                const juce::String& name, juce::Range<int> range,
                                                                int defaultValue, ParameterUnit)
{
    // The unnamed unit has no effect: the number goes through createTextValue whatever it says.
    // The cast to float is exact up to 16777216.
    auto attributes = juce::AudioParameterIntAttributes().withLabel("").withStringFromValueFunction(
        [](int value, int maximumLength) { return createTextValue(static_cast<float>(value), maximumLength); });

    // Both bounds can be reached: a range of {1, 16} offers sixteen values.
    return std::make_unique<juce::AudioParameterInt>(juce::ParameterID(parameterID, versionHint), name,
                                                     range.getStart(), range.getEnd(), defaultValue, attributes);
}

std::unique_ptr<juce::AudioParameterChoice> createChoiceParameter(int versionHint, const juce::String& parameterID,
                                                                  const juce::String& name,
                                                                  const juce::StringArray& choices, int defaultIndex)
{
    // A typed text is a choice whatever its letters' case ("midi" is "MIDI"); anything
    // else counts as the first choice, as the framework takes it.
    auto attributes = juce::AudioParameterChoiceAttributes().withLabel("").withValueFromStringFunction(
        [choices](const juce::String& text)
        {
            // Only the typed text is trimmed. With the choices "Off" and "On", " on " gives 1 and
            // "x" gives 0.
            for (int i = 0; i < choices.size(); ++i)
                if (choices[i].equalsIgnoreCase(text.trim()))
                    return i;
            return 0;
        });
    return std::make_unique<juce::AudioParameterChoice>(juce::ParameterID(parameterID, versionHint), name, choices,
                                                        defaultIndex, attributes);
}
} // namespace morlane
