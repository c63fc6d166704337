/*
 * Turns four raw trigger parameter values into a TriggerSettings, passing each through its rule
 * from the header first, so that the casts to int and to the mode only meet finite numbers inside
 * the range.
 */
#include "engine/trigger_settings.h"

#include <algorithm>
#include <cmath>

namespace morlane
{
namespace
{
float keptValue(float value, const TriggerParameterRule& rule) noexcept
{
    return std::isfinite(value) ? std::clamp(value, rule.minimum, rule.maximum) : rule.defaultValue;
}
} // namespace

TriggerSettings convertTriggerParameters(float mode, float thresholdDb, float holdoffMs, float oneShot) noexcept
{
    TriggerSettings settings;
    // The cast cuts the fraction off: 1.9 gives 1, midi.
    settings.mode = static_cast<TriggerMode>(static_cast<int>(keptValue(mode, kTriggerModeRule)));
    settings.thresholdDb = keptValue(thresholdDb, kTriggerThresholdRule);
    settings.holdoffMs = keptValue(holdoffMs, kTriggerHoldoffRule);
    settings.oneShot = static_cast<int>(keptValue(oneShot, kOneShotRule)) != 0;
    return settings;
}
} // namespace morlane
