/*
 * Tests the rules that turn stored sequencer numbers into usable ones: pattern lengths, pattern
 * numbers, lane values and the question whether a pattern holds anything. Stored floats may be
 * fractional, far out of range or not numbers at all, and each rule has its own answer for these.
 * The content check works on a whole data object, so its cases start from fresh defaults and
 * change a single value.
 */
#include "engine/sequencer_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace morlane;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SequencerRules, LengthIsItsWholeNumberOfStepsWithinOneToThirtyTwo)
{
    // The fraction is dropped before the limits apply, so 5.9 is 5 and 0.5 is raised to 1. A
    // length that is not a number means the full 32 steps, not the minimum.
    const std::pair<float, int> cases[] = {{5.0f, 5},  {5.9f, 5},   {32.0f, 32}, {1.0f, 1},  {0.0f, 1},  {0.5f, 1},
                                           {-2.0f, 1}, {40.0f, 32}, {1e30f, 32}, {kInf, 32}, {-kInf, 1}, {kNaN, 32}};
    for (auto [stored, steps] : cases)
    {
        EXPECT_EQ(patternStepCount(stored), steps) << stored;
        // The kept length follows the same rule but stays a float, so storing it and counting its
        // steps agree.
        EXPECT_EQ(keptLength(stored), static_cast<float>(steps)) << stored;
    }
}

TEST(SequencerRules, PatternIndexIsTheNumberLessOneWithinTheEightPatterns)
{
    // Here a value that is not a number picks the first pattern, index 0, while infinity still
    // goes to the last.
    const std::pair<float, int> cases[] = {{1.0f, 0},  {3.0f, 2},  {3.9f, 2}, {8.0f, 7}, {0.0f, 0},
                                           {12.0f, 7}, {-kInf, 0}, {kInf, 7}, {kNaN, 0}};
    for (auto [number, index] : cases)
        EXPECT_EQ(patternIndexFor(number), index) << number;
}

TEST(SequencerRules, EachLaneKeepsItsRangeAndDefault)
{
    struct Case
    {
        int slot;
        float defaultValue, maximum;
    };
    for (const Case c : {Case{kLaneLevel, 1.0f, 1.0f}, Case{kLanePolarity, 1.0f, 1.0f},
                         Case{kLaneDivisions, 0.0f, 3.0f}, Case{kLaneType, 5.0f, 5.0f}})
    {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(laneDefault(c.slot), c.defaultValue);
        EXPECT_EQ(laneMaximum(c.slot), c.maximum);
        EXPECT_EQ(keepInLane(c.slot, -0.5f), 0.0f);
        // Fractions survive in every lane, even those later read by their whole part: keeping a
        // value in range does not round it.
        EXPECT_EQ(keepInLane(c.slot, 0.25f), 0.25f);
        EXPECT_EQ(keepInLane(c.slot, 9999.0f), c.maximum);
        EXPECT_EQ(keepInLane(c.slot, -kInf), 0.0f);
        EXPECT_EQ(keepInLane(c.slot, kInf), c.maximum);
        // Limiting alone cannot settle a value that is not a number, so it falls back to the
        // lane's default, which is 5 for type and not 0.
        EXPECT_EQ(keepInLane(c.slot, kNaN), c.defaultValue);
    }
    // The reserve slots start at 0 and have no range.
    for (int slot = kNumLanes; slot < kNumLaneSlots; ++slot)
    {
        EXPECT_EQ(laneDefault(slot), 0.0f);
        EXPECT_EQ(keepInLane(slot, 9999.0f), 9999.0f);
    }

    // A fresh pattern holds every default.
    SequencerData data;
    // Pattern 3 and step 17 are a sample from inside the arrays, where defaults set only for the
    // first pattern or step would be missed.
    for (int slot = 0; slot < kNumLaneSlots; ++slot)
        EXPECT_EQ(data.stepValues[3][slot][17].load(), laneDefault(slot));
    EXPECT_EQ(data.patternLength[3].load(), 32.0f);
}

TEST(SequencerRules, DiscreteValuesAreTheirIntegerPartAndNonFiniteOnesZero)
{
    // Truncation goes towards zero, so -1.5 becomes -1. Equality treats -0 and 0 alike, so the
    // sign of zero is not checked. 1e30 must come back unchanged, which rules out a detour through
    // int.
    const std::pair<float, float> cases[] = {{2.7f, 2.0f},   {-0.5f, -0.0f}, {-1.5f, -1.0f}, {3.0f, 3.0f},
                                             {1e30f, 1e30f}, {kInf, 0.0f},   {-kInf, 0.0f},  {kNaN, 0.0f}};
    for (auto [value, whole] : cases)
        EXPECT_EQ(wholePart(value), whole) << value;
}

TEST(SequencerRules, ContentIsAnyUsedLaneOffItsDefaultAfterTruncationIsContent)
{
    struct Case
    {
        const char* name;
        int lane, step;
        float value;
        bool content;
    };
    // Values are compared with the default after truncation: type 4.9 becomes 4, which differs
    // from 5, while 5.5 becomes 5 and does not count. Values that are not numbers read as 0 here,
    // not as the default, so they count for level, whose default is 1, but not for divisions,
    // whose default is 0.
    const Case cases[] = {
        {"level just below 1", kLaneLevel, 0, 0.999f, true},
        {"level above 1 truncates to 1", kLaneLevel, 0, 1.5f, false},
        {"polarity rising", kLanePolarity, 4, 0.0f, true},
        {"a fraction of a division", kLaneDivisions, 7, 0.7f, false},
        {"two repeats", kLaneDivisions, 7, 1.0f, true},
        {"type just below flat", kLaneType, 9, 4.9f, true},
        {"type above flat truncates to flat", kLaneType, 9, 5.5f, false},
        {"beyond the pattern's length still counts", kLaneLevel, 31, 0.0f, true},
        {"reserve slots are not looked at", 4, 0, 3.0f, false},
        // Found by the host torture run: a state may hold values far outside every lane's
        // range, which have no int to truncate to. They are whole numbers of their own;
        // values that are not numbers read as 0, as the engine reads them.
        {"a level far above any int", kLaneLevel, 3, 1.0e30f, true},
        {"a type far below any int", kLaneType, 3, -3.0e38f, true},
        {"infinite repeats", kLaneDivisions, 3, INFINITY, false},
        {"a level that is not a number reads as 0", kLaneLevel, 3, NAN, true},
        {"divisions that are not a number read as 0", kLaneDivisions, 3, NAN, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New data for each case leaves the stored value as the only one off its default.
        SequencerData data;
        // A length of 8 puts the cases at steps 9 and 31 beyond the part that plays.
        data.patternLength[2].store(8.0f);
        data.stepValues[2][c.lane][c.step].store(c.value);
        EXPECT_EQ(patternHasContent(data, 2), c.content);
        // The neighbouring pattern must stay empty, which would fail if the check read across
        // patterns.
        EXPECT_FALSE(patternHasContent(data, 1));
    }
    SequencerData data;
    // Indices just outside the eight patterns count as empty and must not reach the arrays.
    EXPECT_FALSE(patternHasContent(data, -1));
    EXPECT_FALSE(patternHasContent(data, 8));
}

} // namespace
