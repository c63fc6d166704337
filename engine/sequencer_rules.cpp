/*
 * Turns raw pattern floats into values that can be used as counts, indices and lane settings. NaN
 * is dealt with before any clamp or integer conversion, because a clamp lets it through and the
 * conversion would be undefined. No function here changes the patterns.
 */
#include "engine/sequencer_rules.h"

#include <algorithm>
#include <cmath>

namespace morlane
{
int patternStepCount(float storedLength) noexcept
{
    if (std::isnan(storedLength))
        return kMaxSteps;
    // Clamping before the cast keeps infinity and huge lengths within what an int can hold; 7.9
    // gives 7 and 0.4 gives 1.
    return static_cast<int>(std::clamp(storedLength, 1.0f, static_cast<float>(kMaxSteps)));
}

float keptLength(float length) noexcept
{
    return static_cast<float>(patternStepCount(length));
}

int patternIndexFor(float patternNumber) noexcept
{
    if (!(patternNumber >= 1.0f)) // also catches NaN
        return 0;
    if (patternNumber >= static_cast<float>(kNumPatterns))
        return kNumPatterns - 1;
    return static_cast<int>(patternNumber - 1.0f);
}

float laneDefault(int slot) noexcept
{
    switch (slot)
    {
    case kLaneLevel:
    case kLanePolarity:
        return 1.0f;
    case kLaneType:
        return 5.0f;
    case kLaneDivisions:
    default:
        return 0.0f;
    }
}

float laneMaximum(int slot) noexcept
{
    switch (slot)
    {
    case kLaneLevel:
    case kLanePolarity:
        return 1.0f;
    case kLaneDivisions:
        return 3.0f;
    case kLaneType:
        return 5.0f;
    default:
        return 0.0f;
    }
}

float keepInLane(int slot, float value) noexcept
{
    // Reserve slots must leave here, as their maximum of 0 would flatten any value to 0.
    if (slot < 0 || slot >= kNumLanes)
        return value;
    if (std::isnan(value))
        return laneDefault(slot);
    // Fractions survive: 2.5 divisions stays 2.5, and only wholePart drops the rest.
    return std::clamp(value, 0.0f, laneMaximum(slot));
}

float wholePart(float value) noexcept
{
    return std::isfinite(value) ? std::trunc(value) : 0.0f;
}

bool patternHasContent(const SequencerData& data, int patternIndex) noexcept
{
    if (patternIndex < 0 || patternIndex >= kNumPatterns)
        return false;

    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        const float empty = wholePart(laneDefault(lane));
        // All 32 steps count, even those beyond the pattern's length. A type of 5.9 still reads as
        // the default 5.
        for (int step = 0; step < kMaxSteps; ++step)
            if (wholePart(data.stepValues[patternIndex][lane][step].load()) != empty)
                return true;
    }
    return false;
}
} // namespace morlane
