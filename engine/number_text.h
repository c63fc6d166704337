#pragma once

#include <juce_core/juce_core.h>

namespace morlane
{
// The number at the start of a text, read as the framework reads numbers
// (leading white space, a sign, digits with one decimal point, an exponent;
// "nan" and "inf"; 0 when no number starts there), except that an exponent
// with more significant digits than the framework's reader can count (it
// overflows an int on them) gives what the number is: infinity, or zero for a
// negative exponent. Every number read from a file goes through this.
double readNumber(const juce::String& text);
} // namespace morlane
