#pragma once

#include <juce_core/juce_core.h>

namespace morlane
{
// Value texts, in the string-from-value form of the framework's parameter
// attributes. Numbers are printed in fixed notation in the classic locale
// (a point, no grouping) whatever the process locale; maximumLength is ignored.
juce::String createTextValue(float value, int maximumLength);
juce::String createPercentValue(float value, int maximumLength);
juce::String createBipolarPercentValue(float value, int maximumLength);
juce::String createMillisecondValue(float value, int maximumLength);
// The value with one decimal and " dB": "-24.0 dB".
juce::String createDecibelValue(float value, int maximumLength);
} // namespace morlane
