#include "engine/number_text.h"

#include <limits>

namespace morlane
{
namespace
{
// Where a number's exponent is too long to count: the sign of the number and
// of its exponent, when the text is a number with more than nine significant
// exponent digits.
struct HugeExponent
{
    bool found = false, negative = false, negativeExponent = false;
};

HugeExponent findHugeExponent(const juce::String& text)
{
    HugeExponent result;
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '-' || *p == '+')
        result.negative = p.getAndAdvance() == '-';

    bool digits = false, point = false;
    for (;; ++p)
    {
        if (p.isDigit())
            digits = true;
        else if (*p == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits || (*p != 'e' && *p != 'E'))
        return result;

    ++p;
    if (*p == '-' || *p == '+')
        result.negativeExponent = p.getAndAdvance() == '-';
    while (*p == '0')
        ++p;
    int significant = 0;
    for (; p.isDigit(); ++p)
        ++significant;
    result.found = significant > 9;
    return result;
}
} // namespace

double readNumber(const juce::String& text)
{
    const auto huge = findHugeExponent(text);
    if (!huge.found)
        return text.getDoubleValue();
    const double magnitude = huge.negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    return huge.negative ? -magnitude : magnitude;
}
} // namespace morlane
