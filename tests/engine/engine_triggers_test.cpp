// Notes and transients as the engine applies them, to the sample.
//
// The runs play at 1 kHz with the shortest lag (1 ms): the lag filter's coefficient is
// then exactly 1, and every envelope value is a multiple of 1/16, so the output of a
// constant input of 1 is the raw envelope itself, bit for bit. Every step is a gate
// (open for the first half of the step) at its own level, so the output tells which
// step plays and where its progress stands at every sample. At 120 bpm and 1/16 a
// step lasts 125 samples (open for 63 of them), a pair 250.

#include "engine/lag_filter.h"
#include "engine_test_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
using morlane::TriggerMode;
using morlane::test::EngineRig;

constexpr int kBlock = 512;

// Step s of pattern index 0 has level (s + 1) / 16, of pattern index 1 (s + 9) / 16.
float levelOf(int pattern, int step)
{
    return static_cast<float>(step + 1 + 8 * pattern) / 16.0f;
}

struct GateRig : EngineRig
{
    explicit GateRig(TriggerMode mode, bool oneShot = false) : EngineRig(1000.0, kBlock)
    {
        set(morlane::kParameter_EnvelopeLag, 1.0f);
        for (int p = 0; p < 2; ++p)
        {
            sequencerData.patternLength[p].store(p == 0 ? 8.0f : 4.0f);
            for (int s = 0; s < 8; ++s)
                setStep(p, s, levelOf(p, s), 1.0f, 0.0f, 4.0f);
        }
        triggers.mode = mode;
        triggers.oneShot = oneShot;
    }

    // Blocks of kBlock samples from time 0, with notes[b] at their offsets in block b; the
    // output of the left channel (the right is the same).
    std::vector<float> play(int blocks, const std::vector<std::vector<int>>& notes = {}, int note = 60)
    {
        std::vector<std::vector<float>> out;
        for (int b = 0; b < blocks; ++b)
        {
            if (static_cast<size_t>(b) < notes.size())
                for (const int offset : notes[static_cast<size_t>(b)])
                    events.addNoteOn(offset, note, 100);
            block(
                kBlock, static_cast<std::int64_t>(b) * kBlock, [](int, std::int64_t) { return 1.0f; }, out);
        }
        return out[0];
    }
};

// Step `step` starts at sample t with progress 0: open from t for the first half of its
// `length` samples, closed for the rest, then the next step opens. A restart of the clock
// is step 0 starting.
void expectStepFrom(const std::vector<float>& out, int t, int step = 0, int length = 125, int pattern = 0)
{
    SCOPED_TRACE(testing::Message() << "step " << step << " from sample " << t);
    const int open = (length + 1) / 2;
    for (int j = 0; j < length; ++j)
        ASSERT_EQ(out[static_cast<size_t>(t + j)], j < open ? levelOf(pattern, step) : 0.0f) << "sample " << t + j;
    EXPECT_EQ(out[static_cast<size_t>(t + length)], levelOf(pattern, step + 1));
}

// Samples [from, to) of two runs are the same.
void expectSame(const std::vector<float>& a, const std::vector<float>& b, int from, int to)
{
    for (int i = from; i < to; ++i)
        ASSERT_EQ(a[static_cast<size_t>(i)], b[static_cast<size_t>(i)]) << "sample " << i;
}

TEST(EngineTriggers, TheGateRigShowsTheRawEnvelope)
{
    GateRig rig(TriggerMode::midi);
    const auto out = rig.play(2);
    expectStepFrom(out, 0);
    expectStepFrom(out, 250, 2);
}

struct NoteCase
{
    const char* name;
    std::vector<std::vector<int>> notes; // offsets per block
    std::vector<int> restarts;           // samples from the run's start
    float swing = 50.0f;
    int first = 125; // samples of the pair's first step
};

void PrintTo(const NoteCase& c, std::ostream* os)
{
    *os << c.name;
}

class NotesRestartTheClock : public testing::TestWithParam<NoteCase>
{
};

// In the MIDI mode each note-on restarts the clock at its sample; before the first note
// the clock runs as it did; a note-on of velocity 0 is a note-off and does nothing.
TEST_P(NotesRestartTheClock, AtTheirSamples)
{
    const auto& c = GetParam();
    GateRig rig(TriggerMode::midi);
    rig.set(morlane::kParameter_SequencerSwing, c.swing);
    GateRig untouched(TriggerMode::midi);
    untouched.set(morlane::kParameter_SequencerSwing, c.swing);
    untouched.events.addNoteOn(0, 60, 0);
    const auto out = rig.play(3, c.notes);
    const auto before = untouched.play(3);

    expectSame(out, before, 0, c.restarts.front());
    for (const int t : c.restarts)
        expectStepFrom(out, t, 0, c.first);
}

INSTANTIATE_TEST_SUITE_P(Table, NotesRestartTheClock,
                         testing::Values(NoteCase{"offset0", {{}, {0}}, {512}}, NoteCase{"offset1", {{}, {1}}, {513}},
                                         NoteCase{"offset511", {{}, {511}}, {1023}},
                                         // The second restarts the pass the first began, 130 samples in.
                                         NoteCase{"twoInOneBlock", {{}, {40, 170}}, {552, 682}},
                                         // From sample 200 the clock plays the short second step of its first
                                         // pair (155 + 95 samples at swing 62); the note starts a long first step.
                                         NoteCase{"onTheSecondStepOfASwingPair", {{200}}, {200}, 62.0f, 155}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(EngineTriggers, TheMidiModeFreeRunsWhateverTheTransportSays)
{
    // The transport plays from sample 100 000: in sync the clock would follow it.
    GateRig rig(TriggerMode::midi);
    std::vector<std::vector<float>> out;
    for (int b = 0; b < 2; ++b)
        rig.block(
            kBlock, 100000 + b * kBlock, [](int, std::int64_t) { return 1.0f; }, out);
    expectStepFrom(out[0], 0);
    expectStepFrom(out[0], 500, 4);
}

// One shot: the pass is the pattern's length in steps from the trigger; then the raw
// envelope keeps the value of the pass's last sample (a flat last step here) until the
// next trigger. An odd length ends the pass after the first step of a pair.
TEST(EngineTriggers, OneShotHoldsThePassesLastValueUntilTheNextTrigger)
{
    struct Case
    {
        const char* name;
        int length;
        float swing;
        int passLength; // samples
    };
    for (const Case c : {Case{"four steps", 4, 50.0f, 500}, Case{"three steps, swing 62", 3, 62.0f, 155 + 95 + 155}})
    {
        SCOPED_TRACE(c.name);
        GateRig rig(TriggerMode::midi, true);
        rig.set(morlane::kParameter_SequencerSwing, c.swing);
        rig.sequencerData.patternLength[0].store(static_cast<float>(c.length));
        const int last = c.length - 1;
        rig.setStep(0, last, levelOf(0, last), 1.0f, 0.0f, 5.0f);
        GateRig free(TriggerMode::midi);
        free.set(morlane::kParameter_SequencerSwing, c.swing);
        free.sequencerData.patternLength[0].store(static_cast<float>(c.length));
        free.setStep(0, last, levelOf(0, last), 1.0f, 0.0f, 5.0f);

        // Notes at samples 700 and 2000.
        const auto out = rig.play(5, {{}, {188}, {}, {464}});
        const auto before = free.play(2);
        expectSame(out, before, 0, 700); // before the first trigger: as without one shot
        expectStepFrom(out, 700, 0, c.swing > 50.0f ? 155 : 125);
        EXPECT_EQ(out[static_cast<size_t>(700 + c.passLength - 1)], levelOf(0, last));
        for (int i = 700 + c.passLength; i < 2000; ++i)
            ASSERT_EQ(out[static_cast<size_t>(i)], levelOf(0, last)) << "sample " << i;
        expectStepFrom(out, 2000, 0, c.swing > 50.0f ? 155 : 125);
    }
}

TEST(EngineTriggers, OneShotHoldsOnlyInTheMidiAndAudioModes)
{
    GateRig rig(TriggerMode::sync, true);
    GateRig plain(TriggerMode::sync);
    const auto out = rig.play(4, {{10}, {}, {}, {}});
    expectSame(out, plain.play(4, {{10}}), 0, 4 * kBlock);
}

// Pattern notes (36 for pattern 1, 37 for pattern 2) switch at their sample. In the sync
// mode a pattern of another length re-aligns to the host's position there, as a block
// that began at that sample would; in the MIDI mode the note also restarts the clock.
TEST(EngineTriggers, PatternNotesSwitchAtTheirSample)
{
    // The transport plays from 0; the note comes at sample 812, offset 300 of block 1. At
    // 812 pattern 2 (4 steps, a cycle of 1000 samples) plays step 2 at progress 62/125,
    // the last open sample; pattern 1 played step 6 at progress 61/125 the sample before.
    GateRig sync(TriggerMode::sync);
    const auto out = sync.play(3, {{}, {300}}, 37);
    EXPECT_EQ(out[811], levelOf(0, 6));
    EXPECT_EQ(out[812], levelOf(1, 2));
    EXPECT_EQ(out[813], 0.0f);
    EXPECT_EQ(sync.report.chosenPattern, -1) << "the block after the note chose nothing";

    // The same as the parameter switching at a block boundary at that sample.
    GateRig byParameter(TriggerMode::sync);
    std::vector<std::vector<float>> reference;
    const auto one = [](int, std::int64_t) { return 1.0f; };
    byParameter.block(812, 0, one, reference);
    byParameter.set(morlane::kParameter_PatternNumber, 2.0f);
    byParameter.block(3 * kBlock - 812, 812, one, reference);
    expectSame(out, reference[0], 0, 3 * kBlock);

    GateRig midi(TriggerMode::midi);
    std::vector<std::vector<float>> played;
    midi.events.addNoteOn(300, 37, 90);
    midi.block(kBlock, 0, one, played);
    EXPECT_EQ(midi.report.chosenPattern, 1);
    EXPECT_EQ(midi.report.chosenAt, 300);
    EXPECT_EQ(midi.report.triggers, 1);
    EXPECT_EQ(played[0][299], levelOf(0, 2));
    midi.block(kBlock, kBlock, one, played);
    expectStepFrom(played[0], 300, 0, 125, 1);
}

// The note's pattern holds over the parameter while the parameter reads what it read
// when the note came; once it reads anything else, the parameter rules again.
TEST(EngineTriggers, ANotesPatternHoldsUntilTheParameterMoves)
{
    struct Case
    {
        const char* name;
        std::vector<float> parameterAfter; // "PatternNumber" in each block after the note
        std::vector<int> played;           // the pattern number each of those blocks plays
    };
    const Case cases[] = {
        {"the host never follows", {1, 1, 1}, {5, 5, 5}},       {"the host follows at once", {5, 5, 5}, {5, 5, 5}},
        {"the host follows late", {1, 5, 5}, {5, 5, 5}},        {"automation moves on", {1, 3, 1}, {5, 3, 1}},
        {"automation after the host followed", {5, 2}, {5, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        for (int p = 0; p < morlane::kNumPatterns; ++p)
            for (int s = 0; s < morlane::kMaxSteps; ++s)
                rig.setStep(p, s, static_cast<float>(p + 1) / 8.0f, 1.0f, 0.0f, 5.0f);
        rig.set(morlane::kParameter_EnvelopeLag, 1.0f);
        std::vector<std::vector<float>> out;
        const auto one = [](int, std::int64_t) { return 1.0f; };
        rig.events.addNoteOn(0, 40, 64); // pattern 5
        rig.block(4800, 0, one, out);
        ASSERT_EQ(rig.report.chosenPattern, 4);
        for (size_t b = 0; b < c.parameterAfter.size(); ++b)
        {
            rig.set(morlane::kParameter_PatternNumber, c.parameterAfter[b]);
            out.clear();
            rig.block(4800, static_cast<std::int64_t>(b + 1) * 4800, one, out);
            // 100 ms in, the lag has settled on the level of the pattern that plays.
            EXPECT_NEAR(out[0].back(), static_cast<float>(c.played[b]) / 8.0f, 1e-6f) << "block " << b + 1;
        }
    }
}

// The audio mode restarts the clock at each onset of the sidechain, or of the main
// input when there is none; the sidechain's silence leaves the clock running.
TEST(EngineTriggers, TransientsRestartTheClockAtTheirSample)
{
    GateRig rig(TriggerMode::audio);
    std::vector<float> clicks(3 * kBlock, 0.0f);
    for (const int t : {100, 700, 1200})
        clicks[static_cast<size_t>(t)] = 0.5f;
    std::vector<std::vector<float>> out;
    for (int b = 0; b < 3; ++b)
    {
        rig.sidechain = {clicks.data() + b * kBlock, nullptr};
        rig.block(
            kBlock, b * kBlock, [](int, std::int64_t) { return 1.0f; }, out);
    }
    for (const int t : {100, 700, 1200})
        expectStepFrom(out[0], t);

    GateRig main(TriggerMode::audio);
    std::vector<std::vector<float>> ignored;
    main.block(
        kBlock, 0, [](int, std::int64_t t) { return t >= 300 && t < 310 ? 0.9f : 0.0f; }, ignored);
    EXPECT_EQ(main.report.triggers, 1);
    EXPECT_EQ(main.report.lastTriggerAt, 300);
}

TEST(EngineTriggers, NotesInAnEmptyBlockActAtTheNextSample)
{
    GateRig rig(TriggerMode::midi);
    std::vector<std::vector<float>> out;
    const auto one = [](int, std::int64_t) { return 1.0f; };
    rig.block(kBlock, 0, one, out);
    rig.events.addNoteOn(0, 37, 100);
    rig.block(0, kBlock, one, out);
    EXPECT_EQ(rig.report.chosenPattern, 1);
    EXPECT_EQ(rig.report.triggers, 1);
    rig.block(kBlock, kBlock, one, out);
    expectStepFrom(out[0], kBlock, 0, 125, 1);
}
// Restarts, pattern switches and one shot's holds change the raw envelope at once; the
// lag filter carries on through them, so the output never moves faster than the lag
// lets it (with a unit input, each stage by its coefficient per sample).
TEST(EngineTriggers, RestartsAndHoldsMakeNoClick)
{
    EngineRig rig;
    for (int p = 0; p < 2; ++p)
        for (int s = 0; s < morlane::kMaxSteps; ++s)
            rig.setStep(p, s, p == 0 ? 1.0f : 0.3f, static_cast<float>((s + 1) % 2), static_cast<float>(s % 4), 4.0f);
    rig.set(morlane::kParameter_SequencerRateD, 32.0f);
    rig.triggers.mode = TriggerMode::midi;
    std::mt19937 random(9);
    std::vector<std::vector<float>> out;
    for (int b = 0; b < 300; ++b)
    {
        rig.triggers.oneShot = b / 50 % 2 == 1;
        if (b % 4 == 1)
            rig.events.addNoteOn(static_cast<int>(random() % kBlock), random() % 2 == 0 ? 60 : 36 + b % 2, 100);
        rig.block(
            kBlock, static_cast<std::int64_t>(b) * kBlock, [](int, std::int64_t) { return 1.0f; }, out);
    }
    const float lagStep = morlane::LagFilter::coefficientFor(1.0f / 48000.0f, 0.005f);
    float largest = 0.0f;
    for (size_t i = 1; i < out[0].size(); ++i)
        largest = std::max(largest, std::abs(out[0][i] - out[0][i - 1]));
    EXPECT_LT(largest, 2.0f * lagStep);
    EXPECT_GT(largest, 0.25f * lagStep); // the gates did open and close
}
} // namespace
