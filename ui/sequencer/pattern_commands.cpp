/*
 * Edits one pattern at a time through two gatekeepers, storeStepValue and storeLength, which check
 * the indices, bring the value into range and report whether the stored value really changed.
 * Commands that move steps take a snapshot first and then write each step from a computed source
 * step. The random commands draw from rand(), comparing raw draws with thresholds and scaling
 * others into lane values. Each command joins the results of its stores with |=, which, unlike ||,
 * still performs every store after one has reported a change.
 */
#include "ui/sequencer/pattern_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace morlane
{
namespace
{
// rand() yields 0 to 2^31 - 1; the scale factors are applied to the raw value
// converted to float.
constexpr float kRandomScale = 4.656612873077392578125e-10f; // 2^-31
// Just under 4 and 6 on purpose: the largest draws round up to 2^31 as floats, so the scaled value
// can reach 3.99 or 5.99 itself, and its floor must still be 3 or 5.
constexpr float kDivisionsScale = 3.99f * kRandomScale;
constexpr float kTypeScale = 5.99f * kRandomScale;
// Thresholds in raw rand() units, not 0 to 1: a quarter is 2^29 out of 2^31.
constexpr float kOneTenth = 214748368.0f;
constexpr float kOneTwentieth = 107374184.0f;
constexpr float kOneQuarter = 536870912.0f;

// A float has 24 significant bits, so the highest draws round to 2^31 and randomUnit can return
// exactly 1.
float rawRandom() noexcept
{
    return static_cast<float>(std::rand());
}

float loadValue(const SequencerData& data, int pattern, int slot, int step) noexcept
{
    return data.stepValues[pattern][slot][step].load();
}

int activeSteps(const SequencerData& data, int pattern) noexcept
{
    return patternStepCount(data.patternLength[pattern].load());
}

// A work copy of the whole pattern, for the moves that read steps they overwrite.
void copyOut(const SequencerData& data, int pattern, PatternValues& scratch) noexcept
{
    for (int slot = 0; slot < kNumLaneSlots; ++slot)
        for (int s = 0; s < kMaxSteps; ++s)
            scratch[slot][s] = loadValue(data, pattern, slot, s);
}

// Steps first to end - 1 of every slot receive the old value of step source(s).
template <typename Source> bool moveSteps(SequencerData& data, int pattern, int first, int end, Source source) noexcept
{
    // The snapshot makes the order of the writes irrelevant. The source step is not checked here,
    // so source(s) must stay within 0 to kMaxSteps - 1.
    PatternValues scratch;
    copyOut(data, pattern, scratch);
    bool changed = false;
    for (int slot = 0; slot < kNumLaneSlots; ++slot)
        for (int s = first; s < end; ++s)
            changed |= storeStepValue(data, pattern, slot, s, scratch[slot][source(s)]);
    return changed;
}

// Sets the level to the one given and the three other named lanes to their defaults; further slots
// keep their values.
bool storeFreshStep(SequencerData& data, int pattern, int step, float level) noexcept
{
    bool changed = storeStepValue(data, pattern, kLaneLevel, step, level);
    for (const int slot : {kLanePolarity, kLaneDivisions, kLaneType})
        changed |= storeStepValue(data, pattern, slot, step, laneDefault(slot));
    return changed;
}
} // namespace

float randomUnit() noexcept
{
    return rawRandom() * kRandomScale;
}

bool randomChance(float threshold) noexcept
{
    return rawRandom() < threshold;
}

float randomLevel() noexcept
{
    return randomUnit();
}

float randomPolarity() noexcept
{
    return std::round(randomUnit());
}

float randomDivisions() noexcept
{
    // Two separate draws: the first decides whether there is a division at all, the second which
    // one. As the second can also give 0, only about 19 in 100 results are above 0 (0.25 * 2.99 /
    // 3.99).
    if (!randomChance(kOneQuarter))
        return 0.0f;
    return std::floor(rawRandom() * kDivisionsScale);
}

float randomType() noexcept
{
    return std::floor(rawRandom() * kTypeScale);
}

float randomLaneValue(int slot) noexcept
{
    switch (slot)
    {
    case kLaneLevel:
        return randomLevel();
    case kLanePolarity:
        return randomPolarity();
    case kLaneDivisions:
        return randomDivisions();
    case kLaneType:
        return randomType();
    default:
        return 0.0f;
    }
}

bool storeStepValue(SequencerData& data, int pattern, int slot, int step, float value) noexcept
{
    if (pattern < 0 || pattern >= kNumPatterns || slot < 0 || slot >= kNumLaneSlots || step < 0 || step >= kMaxSteps)
        return false;
    // Brought into range before the comparison, so a value that ends up equal to the stored one
    // counts as no change.
    const float kept = keepInLane(slot, value);
    auto& element = data.stepValues[pattern][slot][step];
    // Compared bit for bit, so that moving a value that is not a number onto itself is no change.
    const float old = element.load();
    if (std::memcmp(&old, &kept, sizeof(float)) == 0)
        return false;
    element.store(kept);
    return true;
}

bool storeLength(SequencerData& data, int pattern, float length) noexcept
{
    if (pattern < 0 || pattern >= kNumPatterns)
        return false;
    const float kept = keptLength(length);
    if (data.patternLength[pattern].load() == kept)
        return false;
    data.patternLength[pattern].store(kept);
    return true;
}

void copyPattern(const SequencerData& data, int pattern, PatternValues& clipboard, float& clipboardLength) noexcept
{
    clipboardLength = data.patternLength[pattern].load();
    copyOut(data, pattern, clipboard);
}

// The clipboard holds values as they were loaded; they are brought into range on the way in, by
// the same stores as any other edit.
bool pastePattern(SequencerData& data, int pattern, const PatternValues& clipboard, float clipboardLength) noexcept
{
    bool changed = storeLength(data, pattern, clipboardLength);
    for (int slot = 0; slot < kNumLaneSlots; ++slot)
        for (int s = 0; s < kMaxSteps; ++s)
            changed |= storeStepValue(data, pattern, slot, s, clipboard[slot][s]);
    return changed;
}

// Covers all the steps, including those past the pattern's length, and leaves the length alone.
bool resetPattern(SequencerData& data, int pattern) noexcept
{
    bool changed = false;
    for (int s = 0; s < kMaxSteps; ++s)
        changed |= storeFreshStep(data, pattern, s, 1.0f);
    return changed;
}

// Clears only the steps past the length, to level 0; the steps that play stay as they are.
bool trimPattern(SequencerData& data, int pattern) noexcept
{
    bool changed = false;
    for (int s = activeSteps(data, pattern); s < kMaxSteps; ++s)
        changed |= storeFreshStep(data, pattern, s, 0.0f);
    return changed;
}

bool invertPattern(SequencerData& data, int pattern) noexcept
{
    bool changed = false;
    const int length = activeSteps(data, pattern);
    for (int s = 0; s < length; ++s)
    {
        const float polarity = keepInLane(kLanePolarity, loadValue(data, pattern, kLanePolarity, s));
        // 0 becomes 1 and 1 becomes 0. Truncation sends anything between to 0: 0.4 gives 0.6, then
        // 0.
        changed |= storeStepValue(data, pattern, kLanePolarity, s, std::trunc(1.0f - polarity));
    }
    return changed;
}

bool reversePattern(SequencerData& data, int pattern) noexcept
{
    const int length = activeSteps(data, pattern);
    // With length 5, step 0 takes step 4, step 1 takes step 3, and step 2 keeps its own value.
    return moveSteps(data, pattern, 0, length, [length](int s) { return length - 1 - s; });
}

bool evolvePattern(SequencerData& data, int pattern) noexcept
{
    bool changed = false;
    for (int s = 0; s < kMaxSteps; ++s)
    {
        // Each lane of each step has its own roll, so over 32 steps about three levels change, but
        // only one or two divisions.
        if (randomChance(kOneTenth))
            changed |= storeStepValue(data, pattern, kLaneLevel, s, randomUnit());
        if (randomChance(kOneTenth))
            changed |= storeStepValue(data, pattern, kLanePolarity, s, std::round(randomUnit()));
        // Without the one-in-four gate of randomDivisions: once this roll passes, 0 to 3 come up
        // about equally often.
        if (randomChance(kOneTwentieth))
            changed |= storeStepValue(data, pattern, kLaneDivisions, s, std::floor(rawRandom() * kDivisionsScale));
        if (randomChance(kOneTenth))
            changed |= storeStepValue(data, pattern, kLaneType, s, std::floor(rawRandom() * kTypeScale));
    }
    return changed;
}

bool randomizePattern(SequencerData& data, int pattern) noexcept
{
    bool changed = false;
    for (int s = 0; s < kMaxSteps; ++s)
        for (int slot = 0; slot < kNumLanes; ++slot)
            changed |= storeStepValue(data, pattern, slot, s, randomLaneValue(slot));
    return changed;
}

bool rotatePatternLeft(SequencerData& data, int pattern) noexcept
{
    const int length = activeSteps(data, pattern);
    // With length 4, steps 0 to 3 take steps 1, 2, 3 and 0.
    return moveSteps(data, pattern, 0, length, [length](int s) { return (s + 1) % length; });
}

bool rotatePatternRight(SequencerData& data, int pattern) noexcept
{
    const int length = activeSteps(data, pattern);
    // Adding length keeps the left side of % from going negative: at step 0 with length 4, 3 % 4
    // is 3, where -1 % 4 would be -1, outside the pattern.
    return moveSteps(data, pattern, 0, length, [length](int s) { return (s + length - 1) % length; });
}

bool loopPattern(SequencerData& data, int pattern) noexcept
{
    const int length = activeSteps(data, pattern);
    if (length == kMaxSteps)
        return false;
    bool changed = moveSteps(data, pattern, length, kMaxSteps, [length](int s) { return s % length; });
    // The new length is the largest whole number of repeats that fits: length 5 gives 32 - 2 = 30,
    // while steps 30 and 31 are still filled, from steps 0 and 1. Length 20 stays 20, as a second
    // repeat does not fit.
    changed |= storeLength(data, pattern, static_cast<float>(kMaxSteps - kMaxSteps % length));
    return changed;
}
} // namespace morlane
