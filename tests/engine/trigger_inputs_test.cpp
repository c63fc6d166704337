// What reaches the engine for its triggers: the settings from the parameters, the
// notes of a block, and the samples where they act.

#include "engine/block_cuts.h"
#include "engine/trigger_event_list.h"
#include "engine/trigger_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using morlane::BlockCut;
using morlane::BlockCuts;
using morlane::TriggerEventList;
using morlane::TriggerMode;

// Checks the conversion of four raw floats into settings twice: first with the rules' own
// defaults, then with a table of in-range, fractional, out-of-range and non-finite inputs.
TEST(TriggerSettings, ParametersConvertWithinTheirRulesAndTheDefaultsAreTheSequencerAsItWas)
{
    const auto fromDefaults = morlane::convertTriggerParameters(
        morlane::kTriggerModeRule.defaultValue, morlane::kTriggerThresholdRule.defaultValue,
        morlane::kTriggerHoldoffRule.defaultValue, morlane::kOneShotRule.defaultValue);
    // A default-constructed TriggerSettings has to agree field by field with the converted rule
    // defaults; if the two come to differ, the comparisons below fail.
    const morlane::TriggerSettings fresh;
    EXPECT_EQ(fromDefaults.mode, TriggerMode::sync);
    EXPECT_EQ(fromDefaults.mode, fresh.mode);
    EXPECT_EQ(fromDefaults.thresholdDb, fresh.thresholdDb);
    EXPECT_EQ(fromDefaults.holdoffMs, fresh.holdoffMs);
    EXPECT_EQ(fromDefaults.oneShot, fresh.oneShot);
    EXPECT_EQ(morlane::kTriggerModeChoices.size(), 3u);
    // The enumerator serves as an index into the choices, so that list and TriggerMode have to
    // keep the same order.
    EXPECT_STREQ(morlane::kTriggerModeChoices[static_cast<size_t>(TriggerMode::audio)], "Audio");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float mode, threshold, holdoff, oneShot;
        TriggerMode expectedMode;
        float expectedThreshold, expectedHoldoff;
        bool expectedOneShot;
    };
    // Out-of-range values are clamped: a threshold of -80 becomes -60, a hold-off of 5 becomes 10.
    // The mode drops its fraction, so 1.9 is still midi, and a one-shot of 0.9 is off while 1 and
    // 3 are on. Non-finite input is not clamped: in the last row an infinite hold-off gives 50,
    // not the upper limit of 1000.
    for (const Case& c :
         {Case{1.0f, -60.0f, 10.0f, 1.0f, TriggerMode::midi, -60.0f, 10.0f, true},
          Case{2.0f, 0.0f, 1000.0f, 0.0f, TriggerMode::audio, 0.0f, 1000.0f, false},
          Case{1.9f, -80.0f, 5.0f, 0.9f, TriggerMode::midi, -60.0f, 10.0f, false},
          Case{7.0f, 12.0f, 5000.0f, 3.0f, TriggerMode::audio, 0.0f, 1000.0f, true},
          Case{-1.0f, -24.5f, 49.5f, -2.0f, TriggerMode::sync, -24.5f, 49.5f, false},
          Case{nan, nan, std::numeric_limits<float>::infinity(), nan, TriggerMode::sync, -24.0f, 50.0f, false}})
    {
        const auto s = morlane::convertTriggerParameters(c.mode, c.threshold, c.holdoff, c.oneShot);
        EXPECT_EQ(s.mode, c.expectedMode) << c.mode;
        EXPECT_EQ(s.thresholdDb, c.expectedThreshold) << c.threshold;
        EXPECT_EQ(s.holdoffMs, c.expectedHoldoff) << c.holdoff;
        EXPECT_EQ(s.oneShot, c.expectedOneShot) << c.oneShot;
    }
}

// Reduces a list to pairs in its own iteration order, so comparing the result checks the sorting
// too; velocity is left out.
std::vector<std::pair<int, int>> offsetsAndNotes(const TriggerEventList& list)
{
    std::vector<std::pair<int, int>> result;
    for (const auto& event : list)
        result.emplace_back(event.offset, event.note);
    return result;
}

TEST(TriggerEventList, KeepsNoteOnsInSampleOrderAndDropsWhatDoesNothing)
{
    TriggerEventList list;
    list.addNoteOn(40, 60, 100);
    list.addNoteOn(10, 61, 1);
    list.addNoteOn(40, 62, 127);
    list.addNoteOn(20, 63, 0); // a note-off
    list.addNoteOn(-5, 64, 64);
    list.addNoteOn(10, 65, 9);
    list.addNoteOn(30, 128, 9);
    // Equal offsets keep the order of insertion: 61 before 65 at sample 10, 60 before 62 at sample
    // 40. The offset of -5 is raised to 0, and note 128 is dropped, being outside MIDI's 0 to 127.
    const std::vector<std::pair<int, int>> expected{{0, 64}, {10, 61}, {10, 65}, {40, 60}, {40, 62}};
    EXPECT_EQ(offsetsAndNotes(list), expected);

    // From host MIDI: note-ons of every channel; note-offs, velocity-0 note-ons and other
    // messages are not kept; filling starts afresh.
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 36, static_cast<juce::uint8>(100)), 3);
    midi.addEvent(juce::MidiMessage::noteOff(1, 36), 5);
    midi.addEvent(juce::MidiMessage::noteOn(16, 43, static_cast<juce::uint8>(1)), 7);
    midi.addEvent(juce::MidiMessage::noteOn(2, 50, static_cast<juce::uint8>(0)), 8);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 9);
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 0), 9);
    list.fill(midi);
    EXPECT_EQ(offsetsAndNotes(list), (std::vector<std::pair<int, int>>{{3, 36}, {7, 43}}));
    // The lowest velocity that still counts as a note-on comes through unscaled.
    EXPECT_EQ(list[1].velocity, 1);

    list.clear();
    // Three more than fit: the surplus is counted instead of stored, and the clear() that follows
    // resets that count along with the events.
    for (int k = 0; k < TriggerEventList::kCapacity + 3; ++k)
        list.addNoteOn(k, 60, 100);
    EXPECT_EQ(list.size(), TriggerEventList::kCapacity);
    EXPECT_EQ(list.getDropped(), 3);
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.getDropped(), 0);
}

struct CutCase
{
    // Becomes the suffix of the test's name, so it has to be unique and free of spaces and
    // punctuation, as GoogleTest requires.
    const char* name;
    TriggerMode mode;
    std::vector<std::pair<int, int>> notes; // offset, note
    std::vector<int> onsets;                // from the stretch's start
    // Offset in the block, restart, pattern; a pattern of -1 means that no pattern note acts
    // there.
    std::vector<BlockCut> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in CutCase's namespace;
// without it a failing case would print as raw bytes.
void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

class BlockCutsTable : public testing::TestWithParam<CutCase>
{
};

// One stretch [100, 200) of a block of 300 samples.
TEST_P(BlockCutsTable, AreTheSamplesWhereSomethingActs)
{
    const auto& c = GetParam();
    TriggerEventList events;
    for (const auto& [offset, note] : c.notes)
        events.addNoteOn(offset, note, 100);
    int nextEvent = 0;
    // BlockCuts starts from the first event at or after the stretch's start, so earlier ones are
    // passed over here, such as the note at 50 in the last row.
    while (nextEvent < events.size() && events[nextEvent].offset < 100)
        ++nextEvent;
    BlockCuts cuts(events, nextEvent, c.onsets.data(), static_cast<int>(c.onsets.size()), c.mode, 100, 200, 300);
    std::vector<BlockCut> found;
    for (BlockCut cut; cuts.next(cut);)
        found.push_back(cut);
    // Stops the test on a mismatch, because the loop below indexes both vectors by the size of
    // one.
    ASSERT_EQ(found.size(), c.expected.size());
    for (size_t k = 0; k < found.size(); ++k)
    {
        EXPECT_EQ(found[k].offset, c.expected[k].offset) << k;
        EXPECT_EQ(found[k].restart, c.expected[k].restart) << k;
        EXPECT_EQ(found[k].pattern, c.expected[k].pattern) << k;
    }
}

// A pattern note's number less 36 is its pattern: 36 gives 0 and 43 gives 7, while 35 and 44
// select none. Onsets count from sample 100, so in the "audio" row onset 50 lands on 150 and
// merges with note 39 into one cut with a restart and pattern 3.
INSTANTIATE_TEST_SUITE_P(
    Table, BlockCutsTable,
    testing::Values(
        // Pattern notes act in every mode; other notes only restart, in the MIDI mode.
        CutCase{"syncPatternNotesOnly",
                TriggerMode::sync,
                {{110, 60}, {120, 36}, {150, 43}, {160, 44}, {170, 35}},
                {},
                {{120, false, 0}, {150, false, 7}}},
        CutCase{"midiEveryNote", TriggerMode::midi, {{110, 60}, {120, 37}}, {}, {{110, true, -1}, {120, true, 1}}},
        // Notes at one sample make one cut, the last pattern standing.
        CutCase{"oneSample", TriggerMode::midi, {{130, 38}, {130, 60}, {130, 41}}, {}, {{130, true, 5}}},
        // Transients restart only in the audio mode, merged with notes at their sample.
        CutCase{"audio",
                TriggerMode::audio,
                {{105, 60}, {150, 39}},
                {10, 50, 70},
                {{110, true, -1}, {150, true, 3}, {170, true, -1}}},
        CutCase{"audioNotesDoNotRestart", TriggerMode::audio, {{130, 40}}, {}, {{130, false, 4}}},
        // Outside the stretch nothing; past the block's end at its last sample (another stretch's).
        CutCase{"outsideTheStretch", TriggerMode::midi, {{50, 60}, {200, 60}, {900, 60}}, {}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(BlockCuts, NotesPastTheBlockActAtItsLastSample)
{
    TriggerEventList events;
    events.addNoteOn(250, 60, 100);
    events.addNoteOn(9000, 37, 100);
    int nextEvent = 0;
    // This stretch ends where the block does, so it takes the late notes as well: offset 9000
    // comes out at 299, with pattern 37 - 36 = 1.
    BlockCuts cuts(events, nextEvent, nullptr, 0, TriggerMode::midi, 200, 300, 300);
    BlockCut cut;
    ASSERT_TRUE(cuts.next(cut));
    EXPECT_EQ(cut.offset, 250);
    ASSERT_TRUE(cuts.next(cut));
    EXPECT_EQ(cut.offset, 299);
    EXPECT_EQ(cut.pattern, 1);
    EXPECT_FALSE(cuts.next(cut));
    // The caller's own index has been advanced past both events, so a following stretch would not
    // see them again.
    EXPECT_EQ(nextEvent, 2);
}
} // namespace
