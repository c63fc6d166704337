#include "engine/value_formatters.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace morlane
{
namespace
{
// The text printf("%.1f") gives in the C locale; std::to_chars never consults the locale.
juce::String fixedOneDecimal(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 1);
    return juce::String(buffer, static_cast<size_t>(result.ptr - buffer));
}
} // namespace

juce::String createTextValue(float value, int)
{
    // Truncation toward zero; a value without an integer (NaN) or beyond int shows its nearest end.
    if (std::isnan(value))
        return "0";
    if (value >= static_cast<float>(std::numeric_limits<int>::max()))
        return juce::String(std::numeric_limits<int>::max());
    if (value <= static_cast<float>(std::numeric_limits<int>::min()))
        return juce::String(std::numeric_limits<int>::min());
    return juce::String(static_cast<int>(value));
}

juce::String createPercentValue(float value, int)
{
    return fixedOneDecimal(static_cast<double>(value)) + " %";
}

juce::String createBipolarPercentValue(float value, int)
{
    const juce::String magnitude = fixedOneDecimal(std::abs(static_cast<double>(value)));
    if (value < 0.0f)
        return "- " + magnitude + " %";
    if (value > 0.0f)
        return "+ " + magnitude + " %";
    return magnitude + " %";
}

juce::String createMillisecondValue(float value, int)
{
    juce::String number = fixedOneDecimal(static_cast<double>(value));
    if (value >= 50.0f)
        number = number.dropLastCharacters(2);
    return number + " ms";
}

juce::String createDecibelValue(float value, int)
{
    return fixedOneDecimal(static_cast<double>(value)) + " dB";
}
} // namespace morlane
