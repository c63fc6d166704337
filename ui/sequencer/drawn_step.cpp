#include "ui/sequencer/drawn_step.h"

#include "engine/sequencer_data.h"
#include "engine/sequencer_rules.h"

namespace morlane
{
namespace
{
// The whole part of a discrete lane value; far out of any lane's range, -1.
int integerPart(float value) noexcept
{
    const float whole = wholePart(value);
    return whole > -2.0f && whole < 1000.0f ? static_cast<int>(whole) : -1;
}
} // namespace

DrawnStep DrawnStep::of(float level, float polarity, float divisions, float type) noexcept
{
    DrawnStep step;
    step.level = keepInLane(kLaneLevel, level);
    step.plus = integerPart(polarity) == 1;
    step.divisions = integerPart(divisions);
    const int t = integerPart(type);
    step.type = t >= 0 && t <= static_cast<int>(StepType::flat) ? static_cast<StepType>(t) : StepType::other;
    return step;
}
} // namespace morlane
