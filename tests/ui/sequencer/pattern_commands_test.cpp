/*
 * Tests the commands that edit one pattern of the sequencer data, without any interface around
 * them. A fixture fills a pattern with values computed from slot and step, and a table pairs each
 * command with a function giving the expected value for every slot and step, so one loop can check
 * them all. Further tests cover copy and paste through a clipboard, damaged values and lengths,
 * and the random commands, for which only ranges and rough counts can be checked.
 */
#include "ui/sequencer/pattern_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

using namespace morlane;

namespace
{
constexpr int kPattern = 2;

// Distinct values in every slot, so that any misplaced move shows.
float fixtureValue(int slot, int step)
{
    // Values in the used lanes stay inside their ranges (the highest level is 31 / 40), so a
    // command that limits what it writes still moves them unaltered. Other slots hold numbers such
    // as 609 for slot 6, step 9, which would show if they were limited like a lane.
    switch (slot)
    {
    case kLaneLevel:
        return static_cast<float>(step) / 40.0f;
    case kLanePolarity:
        return static_cast<float>(step % 2);
    case kLaneDivisions:
        return static_cast<float>(step % 4);
    case kLaneType:
        return static_cast<float>(step % 6);
    default:
        return static_cast<float>(100 * slot + step);
    }
}

std::unique_ptr<SequencerData> fixture(float length)
{
    auto data = std::make_unique<SequencerData>();
    // Stored exactly as given, so a case can start from a length such as 0, 40 or -3.
    data->patternLength[kPattern].store(length);
    for (int slot = 0; slot < kNumLaneSlots; ++slot)
        for (int s = 0; s < kMaxSteps; ++s)
            data->stepValues[kPattern][slot][s].store(fixtureValue(slot, s));
    return data;
}

// Every used lane value finite, inside its range, and every length inside 0 to 32.
void expectInRange(const SequencerData& data, int pattern)
{
    const float length = data.patternLength[pattern].load();
    // NaN fails both comparisons, so a length that is not a number is caught here too.
    EXPECT_TRUE(length >= 0.0f && length <= 32.0f) << length;
    for (int slot = 0; slot < kNumLanes; ++slot)
        for (int s = 0; s < kMaxSteps; ++s)
        {
            const float v = data.stepValues[pattern][slot][s].load();
            EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= laneMaximum(slot))
                << "slot " << slot << " step " << s << " value " << v;
        }
}

// One row of the table: a command, the length it starts from and the complete state it must leave
// behind.
struct CommandCase
{
    const char* name;
    float length;
    std::function<bool(SequencerData&, int)> command;
    // The expected value of (slot, step) after the command, from the fixture's values.
    std::function<float(int slot, int step)> expected;
    // The length as stored afterwards, not the one the command worked with: reversing with 40
    // stored treats 32 steps but leaves 40 in place.
    float expectedLength;
};

// Expected value for commands that reset steps: from step `from` on, the level lane gets `level`
// and the other used lanes their defaults. Earlier steps and the slots beyond the used lanes keep
// the fixture's values.
float fresh(int slot, int step, int from, float level)
{
    if (step < from || slot >= kNumLanes)
        return fixtureValue(slot, step);
    return slot == kLaneLevel ? level : laneDefault(slot);
}

// The expected functions name the step each value comes from. With 8 steps, Left fills step 7 from
// (7 + 1) % 8 = 0, and Right fills step 0 from (0 + 7) % 8 = 7; adding 7 instead of subtracting 1
// avoids a negative remainder. Loop repeats the pattern over all 32 steps but sets the length to
// the whole copies that fit: 5 gives 30, and 7.5 is cut to 7 and gives 28.
const CommandCase commandCases[] = {
    {"Reset", 8.0f, resetPattern, [](int slot, int s) { return fresh(slot, s, 0, 1.0f); }, 8.0f},
    {"Trim", 8.0f, trimPattern, [](int slot, int s) { return fresh(slot, s, 8, 0.0f); }, 8.0f},
    {"Invert", 8.0f, invertPattern,
     [](int slot, int s)
     {
         if (slot == kLanePolarity && s < 8)
             return 1.0f - fixtureValue(slot, s);
         return fixtureValue(slot, s);
     },
     8.0f},
    {"Reverse", 8.0f, reversePattern, [](int slot, int s) { return fixtureValue(slot, s < 8 ? 7 - s : s); }, 8.0f},
    {"Left", 8.0f, rotatePatternLeft, [](int slot, int s) { return fixtureValue(slot, s < 8 ? (s + 1) % 8 : s); },
     8.0f},
    {"Right", 8.0f, rotatePatternRight, [](int slot, int s) { return fixtureValue(slot, s < 8 ? (s + 7) % 8 : s); },
     8.0f},
    {"Loop of 5", 5.0f, loopPattern, [](int slot, int s) { return fixtureValue(slot, s % 5); }, 30.0f},
    {"Loop of 1", 1.0f, loopPattern, [](int slot, int) { return fixtureValue(slot, 0); }, 32.0f},
    {"Loop of 32", 32.0f, loopPattern, fixtureValue, 32.0f},
    {"Loop of a fractional 7.5", 7.5f, loopPattern, [](int slot, int s) { return fixtureValue(slot, s % 7); }, 28.0f},
    // Lengths outside 1 to 32 (no writer stores one) act as the nearest length inside:
    // no step outside the 32 is touched.
    {"Reverse of 0 works on 1", 0.0f, reversePattern, fixtureValue, 0.0f},
    {"Left of 1", 1.0f, rotatePatternLeft, fixtureValue, 1.0f},
    {"Right of 0 works on 1", 0.0f, rotatePatternRight, fixtureValue, 0.0f},
    {"Loop of 0 works on 1", 0.0f, loopPattern, [](int slot, int) { return fixtureValue(slot, 0); }, 32.0f},
    {"Invert of 0 works on 1", 0.0f, invertPattern,
     [](int slot, int s)
     {
         if (slot == kLanePolarity && s < 1)
             return 1.0f - fixtureValue(slot, s);
         return fixtureValue(slot, s);
     },
     0.0f},
    {"Trim of 0 works on 1", 0.0f, trimPattern, [](int slot, int s) { return fresh(slot, s, 1, 0.0f); }, 0.0f},
    {"Trim of 40", 40.0f, trimPattern, fixtureValue, 40.0f},
    {"Reverse of 40 works on 32", 40.0f, reversePattern, [](int slot, int s) { return fixtureValue(slot, 31 - s); },
     40.0f},
    {"Loop of 40 does nothing", 40.0f, loopPattern, fixtureValue, 40.0f},
    {"Left of -3", -3.0f, rotatePatternLeft, fixtureValue, -3.0f},
};

TEST(PatternCommands, EachCommandOnAFixture)
{
    for (const auto& c : commandCases)
    {
        SCOPED_TRACE(c.name);
        auto data = fixture(c.length);
        // One value of the neighbouring pattern is noted beforehand to show that the command stays
        // within its own pattern.
        const auto otherPattern = data->stepValues[kPattern + 1][kLaneLevel][3].load();
        const bool changed = c.command(*data, kPattern);
        // Works out from the table alone whether the pattern should have changed, starting with
        // the length and adding the steps below. A loop of 32 steps changes nothing, so the
        // command has to return false there.
        bool anyDifference = data->patternLength[kPattern].load() != c.length;
        for (int slot = 0; slot < kNumLaneSlots; ++slot)
            for (int s = 0; s < kMaxSteps; ++s)
            {
                EXPECT_FLOAT_EQ(data->stepValues[kPattern][slot][s].load(), c.expected(slot, s))
                    << "slot " << slot << " step " << s;
                anyDifference |= fixtureValue(slot, s) != c.expected(slot, s);
            }
        EXPECT_FLOAT_EQ(data->patternLength[kPattern].load(), c.expectedLength);
        EXPECT_EQ(changed, anyDifference) << "the command reports whether it changed the pattern";
        EXPECT_EQ(data->stepValues[kPattern + 1][kLaneLevel][3].load(), otherPattern) << "other patterns untouched";
    }
}

TEST(PatternCommands, InvertTwiceRestoresWholePolaritiesAndMakesFractionsWhole)
{
    auto data = fixture(8.0f);
    auto& polarity = data->stepValues[kPattern][kLanePolarity];
    polarity[1].store(0.6f);
    // The fixture has 0 in step 20, so the 0.6 stands out if it is inverted, rounded or replaced.
    polarity[20].store(0.6f); // beyond the length: kept
    invertPattern(*data, kPattern);
    // 0.6 counts as 1 and inverts to 0; the second inversion then gives 1 and not 0.6, while the
    // whole values tested below return to what they were.
    EXPECT_EQ(polarity[1].load(), 0.0f);
    invertPattern(*data, kPattern);
    EXPECT_EQ(polarity[1].load(), 1.0f);
    for (int s : {0, 2, 3, 7})
        EXPECT_EQ(polarity[s].load(), fixtureValue(kLanePolarity, s));
    EXPECT_EQ(polarity[20].load(), 0.6f);
}

TEST(PatternCommands, CopyAndPasteBetweenPatternsKeepsTheStoredLength)
{
    auto data = fixture(7.0f);
    PatternValues clipboard;
    float clipboardLength = 0.0f;
    // Fills both the clipboard and its length through the references passed in; the length is kept
    // apart from the values and must be handed to the paste along with them.
    copyPattern(*data, kPattern, clipboard, clipboardLength);
    EXPECT_EQ(clipboardLength, 7.0f);

    for (int target : {0, 5})
    {
        // The result is true because the target differs from the clipboard, while the repeated
        // paste at the end finds nothing to change.
        EXPECT_TRUE(pastePattern(*data, target, clipboard, clipboardLength));
        EXPECT_EQ(data->patternLength[target].load(), 7.0f);
        for (int slot = 0; slot < kNumLaneSlots; ++slot)
            for (int s = 0; s < kMaxSteps; ++s)
                ASSERT_EQ(data->stepValues[target][slot][s].load(), fixtureValue(slot, s));
    }
    EXPECT_FALSE(pastePattern(*data, 5, clipboard, clipboardLength)) << "pasting the same again changes nothing";
}

// Every used lane value that differs from the copy taken before is finite and inside its range.
void expectWrittenInRange(const PatternValues& before, const SequencerData& data, int pattern)
{
    for (int slot = 0; slot < kNumLanes; ++slot)
        for (int s = 0; s < kMaxSteps; ++s)
        {
            const float v = data.stepValues[pattern][slot][s].load();
            // Compares the bytes, since NaN differs from itself and an untouched one would
            // otherwise look like a written value. Damage that a command leaves where it was is
            // allowed; only what it writes must be in range.
            if (std::memcmp(&v, &before[slot][s], sizeof(float)) != 0)
            {
                EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= laneMaximum(slot))
                    << "slot " << slot << " step " << s << " value " << v;
            }
        }
}

TEST(PatternCommands, ValuesOutOfTheirRangesAreNeverWrittenBack)
{
    // A damaged pattern (as a hand-edited state or preset could bring) moved and pasted.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    using Command = bool (*)(SequencerData&, int);
    for (Command command : {reversePattern, rotatePatternLeft, rotatePatternRight, loopPattern, invertPattern})
    {
        auto data = fixture(4.0f);
        auto& p = data->stepValues[kPattern];
        // The damage sits in steps 0 to 3, inside the length of 4, so the commands have to read
        // it. Reverse, for instance, takes the NaN level of step 0 to step 3, where a number from
        // the lane's range must arrive.
        p[kLaneLevel][0].store(nan);
        p[kLaneLevel][1].store(-inf);
        p[kLanePolarity][2].store(-3.0f);
        p[kLaneDivisions][3].store(7.5f);
        p[kLaneType][0].store(inf);
        PatternValues before;
        float length = 0.0f;
        // The copy has to be taken before the command runs, as it is the only record of which
        // values were already damaged.
        copyPattern(*data, kPattern, before, length);
        EXPECT_TRUE(command(*data, kPattern));
        expectWrittenInRange(before, *data, kPattern);
    }

    auto data = fixture(4.0f);
    PatternValues clipboard;
    float clipboardLength = 0.0f;
    copyPattern(*data, kPattern, clipboard, clipboardLength);
    // The clipboard is damaged directly, after a copy of good values, so that the paste itself has
    // to deal with the bad ones.
    clipboard[kLaneLevel][0] = nan;
    clipboard[kLaneType][9] = 12.0f;
    clipboard[kLanePolarity][4] = -inf;
    for (float length : {40.0f, -1.0f, nan})
    {
        // The result is ignored: after the first paste the values are already in place, and
        // whether the length still changes is not the point here.
        pastePattern(*data, 0, clipboard, length);
        expectInRange(*data, 0);
    }
    EXPECT_EQ(data->stepValues[0][kLaneLevel][0].load(), 1.0f) << "a level that is not a number reads as the default";
    // 12 comes down to the lane's highest value, 5; the infinite polarity checked next ends as 0.
    EXPECT_EQ(data->stepValues[0][kLaneType][9].load(), 5.0f);
    EXPECT_EQ(data->stepValues[0][kLanePolarity][4].load(), 0.0f);
}

// rand() is never seeded, so these check what the draws may produce and what they leave alone.
TEST(PatternCommands, RandomizeAndEvolveStayInRangeAndLeaveReserveAndLengthAlone)
{
    for (int round = 0; round < 50; ++round)
    {
        auto data = fixture(8.0f);
        // Evolve runs on the randomized pattern, so the checks below cover both commands one after
        // the other.
        randomizePattern(*data, kPattern);
        evolvePattern(*data, kPattern);
        expectInRange(*data, kPattern);
        EXPECT_EQ(data->patternLength[kPattern].load(), 8.0f);
        for (int slot = kNumLanes; slot < kNumLaneSlots; ++slot)
            for (int s = 0; s < kMaxSteps; ++s)
                ASSERT_EQ(data->stepValues[kPattern][slot][s].load(), fixtureValue(slot, s));
        // Starts after the level lane, whose values may be fractions.
        for (int slot = kLanePolarity; slot < kNumLanes; ++slot)
            for (int s = 0; s < kMaxSteps; ++s)
            {
                const float v = data->stepValues[kPattern][slot][s].load();
                ASSERT_EQ(v, std::floor(v)) << "discrete lanes get whole numbers";
            }
    }
}

TEST(PatternCommands, EvolveTouchesFewStepsAndRandomizeReachesBeyondTheLength)
{
    // Evolve changes each lane of a step about one time in ten (divisions one in twenty);
    // over many runs a flat pattern keeps most of its steps.
    int unchanged = 0;
    int total = 0;
    for (int round = 0; round < 40; ++round)
    {
        SequencerData data;
        // A new SequencerData has level 1 in every step, so a level other than 1 afterwards is a
        // step that evolve has changed.
        evolvePattern(data, 0);
        for (int s = 0; s < kMaxSteps; ++s, ++total)
            unchanged += data.stepValues[0][kLaneLevel][s].load() == 1.0f ? 1 : 0;
    }
    // 40 rounds of 32 steps make 1280 levels. With one in ten changed, about 1152 stay at 1, well
    // above the limit of 1024, so an unlucky run of draws does not fail the test. The second check
    // requires at least one change.
    EXPECT_GT(unchanged, total * 8 / 10);
    EXPECT_LT(unchanged, total);

    // Randomize gives new levels to every step: after it, levels beyond the length differ from 1.
    SequencerData data;
    data.patternLength[0].store(4.0f);
    randomizePattern(data, 0);
    int beyond = 0;
    for (int s = 4; s < kMaxSteps; ++s)
        beyond += data.stepValues[0][kLaneLevel][s].load() != 1.0f ? 1 : 0;
    // 28 steps lie beyond the length of 4. Asking for more than 20 leaves room for draws that
    // happen to give exactly 1.
    EXPECT_GT(beyond, 20);
}

} // namespace
