#pragma once

namespace morlane
{
// How a continuous parameter maps a normalised host value (0..1) to its plain value.
enum class ParameterMapping : int
{
    Linear = 0,
    Quadratic = 1,
    BipolarQuadratic = 2,
    Cubic = 3
};

// Which value text a parameter shows. Text is any value other than the
// numbered ones; the integer factory always shows plain whole numbers, a
// choice its choice's text.
enum class ParameterUnit : int
{
    Text = 0,
    Millisecond = 5,
    Percent = 6,
    BipolarPercent = 7,
    Decibel = 8
};

// How a parameter holds its value: a whole number stepping by one, a continuous
// value on its mapping, or one of a list of texts (held as its index 0, 1, ...).
enum class ParameterKind : int
{
    integer,
    continuous,
    choice
};
} // namespace morlane
