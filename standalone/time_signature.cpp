/*
 * Converts a metre to text and back and holds the list the menu offers; parsing checks the form of
 * the text first and the range of its numbers second.
 */
#include "standalone/time_signature.h"

namespace morlane
{
juce::String TimeSignature::toString() const
{
    return juce::String(numerator) + "/" + juce::String(denominator);
}

std::optional<TimeSignature> TimeSignature::fromString(const juce::String& text)
{
    // In "6/8" lower is "6", the numerator, and upper is "8", the denominator. With a second slash
    // upper would be "8/4", which fails the digit test.
    const auto upper = text.fromFirstOccurrenceOf("/", false, false);
    const auto lower = text.upToFirstOccurrenceOf("/", false, false);
    if (!text.containsChar('/') || !lower.containsOnly("0123456789") || !upper.containsOnly("0123456789") ||
        lower.isEmpty() || upper.isEmpty() || lower.length() > 2 || upper.length() > 2)
        return std::nullopt;

    const TimeSignature signature{lower.getIntValue(), upper.getIntValue()};
    if (!signature.isCountable())
        return std::nullopt;
    return signature;
}

bool TimeSignature::isCountable() const noexcept
{
    const bool denominatorOffered = denominator == 2 || denominator == 4 || denominator == 8 || denominator == 16;
    return numerator >= 1 && numerator <= 16 && denominatorOffered;
}

const std::vector<TimeSignature>& TimeSignature::choices()
{
    // Built once and kept, so the reference stays valid and an index into it means the same metre
    // on each call.
    static const std::vector<TimeSignature> offered{{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4},
                                                    {3, 8}, {5, 8}, {6, 8}, {7, 8}, {9, 8}, {12, 8}};
    return offered;
}
} // namespace morlane
