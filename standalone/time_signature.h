#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace morlane
{
// A bar's metre as the transport counts it: numerator beats of one
// denominator note each. Tempo always counts quarter notes, as hosts do.
struct TimeSignature
{
    int numerator = 4;
    int denominator = 4;

    double quarterNotesPerBeat() const noexcept { return 4.0 / denominator; }
    double quarterNotesPerBar() const noexcept { return numerator * quarterNotesPerBeat(); }

    // "6/8".
    juce::String toString() const;
    // A numerator of 1 to 16 over 2, 4, 8 or 16, written as toString writes it; nothing otherwise.
    static std::optional<TimeSignature> fromString(const juce::String& text);
    // A numerator of 1 to 16 over 2, 4, 8 or 16 (what the transport counts).
    bool isCountable() const noexcept;
    // The metres the transport offers, in menu order.
    static const std::vector<TimeSignature>& choices();

    bool operator==(const TimeSignature&) const = default;
};
} // namespace morlane
