/*
 * Checks the texts that the value formatters make of a float, first from a table and then under a
 * locale with a decimal comma. One parameterised test takes the table and asks for each text with
 * a generous and a tiny maximum length. The locale test changes global state of the process and
 * has to put it back, or later tests would run with it.
 */
#include "engine/value_formatters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <locale>
#include <string>

namespace
{
using Formatter = juce::String (*)(float, int);

struct FormatterCase
{
    // Goes into the failure message only; rows for one formatter share it, so it does not identify
    // a row.
    const char* name;
    Formatter formatter;
    float value;
    const char* text;
};

class ValueFormatters : public testing::TestWithParam<FormatterCase>
{
};

TEST_P(ValueFormatters, PrintTheExpectedText)
{
    const auto& c = GetParam();
    EXPECT_EQ(c.formatter(c.value, 100), juce::String(c.text)) << c.name << " " << c.value;
    // The maximum length is ignored: texts are never shortened.
    EXPECT_EQ(c.formatter(c.value, 1), juce::String(c.text));
}

const float nan = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Table, ValueFormatters,
    testing::Values(FormatterCase{"text", morlane::createTextValue, 16.0f, "16"},
                    FormatterCase{"text", morlane::createTextValue, 15.9f, "15"},
                    FormatterCase{"text", morlane::createTextValue, -2.7f, "-2"},
                    FormatterCase{"text", morlane::createTextValue, nan, "0"},
                    FormatterCase{"percent", morlane::createPercentValue, 50.0f, "50.0 %"},
                    FormatterCase{"percent", morlane::createPercentValue, 12.34f, "12.3 %"},
                    FormatterCase{"percent", morlane::createPercentValue, -5.0f, "-5.0 %"},
                    FormatterCase{"percent", morlane::createPercentValue, 200.0f, "200.0 %"},
                    FormatterCase{"bipolar", morlane::createBipolarPercentValue, -20.0f, "- 20.0 %"},
                    FormatterCase{"bipolar", morlane::createBipolarPercentValue, 0.0f, "0.0 %"},
                    FormatterCase{"bipolar", morlane::createBipolarPercentValue, 37.5f, "+ 37.5 %"},
                    FormatterCase{"bipolar", morlane::createBipolarPercentValue, 0.04f, "+ 0.0 %"},
                    FormatterCase{"bipolar", morlane::createBipolarPercentValue, -100.0f, "- 100.0 %"},
                    FormatterCase{"ms", morlane::createMillisecondValue, 5.0f, "5.0 ms"},
                    FormatterCase{"ms", morlane::createMillisecondValue, 38.375f, "38.4 ms"},
                    FormatterCase{"ms", morlane::createMillisecondValue, 49.96f, "50.0 ms"},
                    FormatterCase{"ms", morlane::createMillisecondValue, 50.0f, "50 ms"},
                    FormatterCase{"ms", morlane::createMillisecondValue, 50.46f, "50 ms"},
                    FormatterCase{"ms", morlane::createMillisecondValue, 123.45f, "123 ms"},
                    FormatterCase{"ms", morlane::createMillisecondValue, 123.96f, "124 ms"},
                    FormatterCase{"ms", morlane::createMillisecondValue, 300.0f, "300 ms"}));

// Groups of three digits: a stream with this locale can print 1234.5 as 1.234,5.
struct CommaDecimal : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(ValueFormattersLocale, IgnoreTheProcessLocale)
{
    // A host may run with a locale that writes a decimal comma and groups digits.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // The C library keeps its own locale, which an unnamed C++ locale leaves alone, so it is set
    // separately. The call gives null where this locale is not installed; the checks then cover
    // the C++ side only.
    const bool commaLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(morlane::createPercentValue(1234.5f, 100), "1234.5 %");
    EXPECT_EQ(morlane::createMillisecondValue(5.0f, 100), "5.0 ms");
    // 12.25 is exact in binary and so a true tie; the expected text takes the even digit.
    EXPECT_EQ(morlane::createBipolarPercentValue(-12.25f, 100), "- 12.2 %");
    if (commaLocale)
        std::setlocale(LC_NUMERIC, "C");
    std::locale::global(previous);
}
} // namespace
