#pragma once

#include "engine/envelope_shape.h"

namespace morlane
{
// One step as the canvas draws it, from its four stored lane values: the level
// kept inside its lane, the discrete lanes by their integer part (what the mouse
// wheel leaves fractional shows as the whole value below it). A value far out
// of every range reads as none of the lane's values: no count, an unknown type.
struct DrawnStep
{
    float level = 1.0f;
    bool plus = true;  // the polarity's integer part is 1; anything else draws a minus
    int divisions = 0; // the integer part; -1 far out of range
    StepType type = StepType::flat;

    static DrawnStep of(float level, float polarity, float divisions, float type) noexcept;

    // The repeats the Level outline draws in the step: divisions + 1 for 1 to 3, else one.
    int repeats() const noexcept { return divisions >= 1 && divisions <= 3 ? divisions + 1 : 1; }
    // Whether the Divisions lane shows a count (1× to 4×).
    bool showsCount() const noexcept { return divisions >= 0 && divisions <= 3; }

    bool operator==(const DrawnStep&) const = default;
};
} // namespace morlane
