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

// Which value text a parameter shows. Text is any value other than the three
// numbered ones; the integer factory always shows plain whole numbers.
enum class ParameterUnit : int
{
    Text = 0,
    Millisecond = 5,
    Percent = 6,
    BipolarPercent = 7
};
} // namespace morlane
