#include "standalone_test_rig.h"

#include "plugin/shell/processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using morlane::StandalonePlayer;
using morlane::TimeSignature;
using standalone_test::PlayerRig;

// What the window does before a run of blocks, and what the processor must
// see in the first block of the run.
struct Step
{
    const char* what;
    std::function<void(StandalonePlayer&)> action;
    int blocks;
    bool playing;
    double ppq;
    juce::int64 time;
    double bpm;
};

// 48 kHz, blocks of 480 samples: at 120 bpm a block is 0.02 quarter notes.
TEST(StandalonePlayHead, FollowsTempoStartAndStopAsAHostTransportDoes)
{
    PlayerRig rig;
    auto play = [](StandalonePlayer& p) { p.getTransport().setPlaying(true); };
    auto stop = [](StandalonePlayer& p) { p.getTransport().setPlaying(false); };
    auto tempo = [](double bpm) { return [bpm](StandalonePlayer& p) { p.setTempo(bpm); }; };
    auto none = [](StandalonePlayer&) {};

    const Step steps[] = {
        {"before the first start: stopped at zero", none, 10, false, 0.0, 0, 120.0},
        {"start: bar 1 at sample 0", play, 100, true, 0.0, 0, 120.0},
        {"100 blocks later", none, 1, true, 2.0, 48000, 120.0},
        {"tempo 60 keeps the position", tempo(60.0), 100, true, 2.02, 48480, 60.0},
        {"and runs at half the rate", none, 1, true, 3.02, 96480, 60.0},
        {"stop freezes the position", stop, 50, false, 3.03, 96960, 60.0},
        {"it stays while stopped", none, 1, false, 3.03, 96960, 60.0},
        {"tempo changes while stopped", tempo(240.0), 1, false, 3.03, 96960, 240.0},
        {"start again: back to bar 1", play, 10, true, 0.0, 0, 240.0},
        {"at 240 bpm", none, 1, true, 0.4, 4800, 240.0},
        {"tempo below the range is held at 20", tempo(5.0), 1, true, 0.44, 5280, 20.0},
        {"above at 999", tempo(5000.0), 1, true, 0.44 + 480.0 * 20.0 / 60.0 / 48000.0, 5760, 999.0},
    };

    auto& blocks = rig.recorder().blocks;
    for (const auto& step : steps)
    {
        step.action(*rig.player);
        blocks.clear();
        rig.device().renderBlocks(step.blocks);
        ASSERT_EQ(static_cast<int>(blocks.size()), step.blocks) << step.what;
        const auto& seen = blocks.front().position;
        EXPECT_EQ(seen.getIsPlaying(), step.playing) << step.what;
        EXPECT_NEAR(seen.getPpqPosition().orFallback(-1.0), step.ppq, 1.0e-9) << step.what;
        EXPECT_EQ(seen.getTimeInSamples().orFallback(-1), step.time) << step.what;
        EXPECT_NEAR(seen.getTimeInSeconds().orFallback(-1.0), static_cast<double>(step.time) / 48000.0, 1.0e-12)
            << step.what;
        EXPECT_DOUBLE_EQ(seen.getBpm().orFallback(-1.0), step.bpm) << step.what;
    }
}

TEST(StandalonePlayHead, CountsBarsAndBeatsInTheMetre)
{
    PlayerRig rig;
    rig.player->setTimeSignature({6, 8});
    rig.player->getTransport().setPlaying(true);
    auto& blocks = rig.recorder().blocks;
    // 6/8 at 120 bpm: a bar is 3 quarter notes, 72000 samples; a beat (an eighth) 12000.
    rig.device().renderBlocks(180); // the last block starts at 85920 samples: bar 2, second eighth
    const auto& seen = blocks.back().position;
    EXPECT_EQ(seen.getBarCount().orFallback(-1), 1);
    EXPECT_NEAR(seen.getPpqPositionOfLastBarStart().orFallback(-1.0), 3.0, 1.0e-9);
    EXPECT_EQ(seen.getTimeSignature()->numerator, 6);
    EXPECT_EQ(seen.getTimeSignature()->denominator, 8);
    const auto counter = rig.player->getTransport().getBarAndBeat();
    EXPECT_EQ(counter.bar, 2);
    EXPECT_EQ(counter.beat, 2);

    // 3/4 from the middle of that bar: the bar keeps its start, the next one is 3 quarters on.
    rig.player->setTimeSignature({3, 4});
    rig.device().renderBlocks(150); // the last block starts at 157920 samples, 6.58 quarter notes
    EXPECT_EQ(blocks.back().position.getBarCount().orFallback(-1), 2);
    EXPECT_NEAR(blocks.back().position.getPpqPositionOfLastBarStart().orFallback(-1.0), 6.0, 1.0e-9);
}

TEST(StandalonePlayHead, LongDeviceBlocksArePlayedInAnnouncedSizes)
{
    PlayerRig rig;
    rig.player->getTransport().setPlaying(true);
    juce::AudioBuffer<float> in(2, 1500), out(2, 1500);
    in.clear();
    // 1500 samples where 480 were announced: blocks of 480, 480, 480 and 60, one continuous timeline.
    rig.player->audioDeviceIOCallbackWithContext(in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, 1500,
                                                 {});
    const auto& blocks = rig.recorder().blocks;
    ASSERT_EQ(blocks.size(), 4u);
    const int sizes[] = {480, 480, 480, 60};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(blocks[i].numSamples, sizes[i]);
        EXPECT_EQ(blocks[i].position.getTimeInSamples().orFallback(-1), static_cast<juce::int64>(480 * i));
    }
}

// The plug-in itself sees the transport: its step clock starts at step 0 on
// play and moves at the Standalone's tempo.
TEST(StandalonePlayHead, ThePluginsStepFollowsTheTransport)
{
    auto processor = std::make_unique<MorlaneTemplateAudioProcessor>();
    auto* plugin = processor.get();
    PlayerRig rig(std::move(processor));
    rig.device().renderBlocks(37); // free-running while stopped
    rig.player->getTransport().setPlaying(true);
    rig.device().renderBlocks(1);
    EXPECT_EQ(plugin->currentStep.load(), 0);
    // Rate 1/16 at 120 bpm and 48 kHz: 6000 samples a step; 12 blocks of 480 later is sample 5760, 13 is 6240.
    rig.device().renderBlocks(12);
    EXPECT_EQ(plugin->currentStep.load(), 0);
    rig.device().renderBlocks(1);
    EXPECT_EQ(plugin->currentStep.load(), 1);
    // Stopping and starting again re-aligns it to step 0.
    rig.player->getTransport().setPlaying(false);
    rig.device().renderBlocks(5);
    rig.player->getTransport().setPlaying(true);
    rig.device().renderBlocks(1);
    EXPECT_EQ(plugin->currentStep.load(), 0);
}

TEST(StandaloneTimeSignature, ReadsOnlyWhatItOffers)
{
    const std::pair<const char*, bool> cases[] = {{"4/4", true},  {"6/8", true},  {"16/16", true}, {"7/2", true},
                                                  {"0/4", false}, {"4/3", false}, {"17/4", false}, {"4/", false},
                                                  {"/4", false},  {"4-4", false}, {"a/4", false},  {"", false}};
    for (const auto& [text, valid] : cases)
    {
        const auto parsed = TimeSignature::fromString(text);
        EXPECT_EQ(parsed.has_value(), valid) << text;
        if (parsed)
        {
            EXPECT_EQ(parsed->toString(), juce::String(text));
        }
    }
    for (const auto& offered : TimeSignature::choices())
        EXPECT_TRUE(TimeSignature::fromString(offered.toString()).has_value());
}
} // namespace

namespace
{
// A followed transport (JACK's): with bar and beat, its tempo (in beats of its
// beat type, so 6/8 at 180 is 90 quarter notes a minute), metre and position in
// quarter notes; without them, its frame counted at the own tempo and metre.
TEST(StandalonePlayHead, AFollowedTransportGivesPositionTempoAndMetre)
{
    using Followed = morlane::StandaloneTransport::Followed;
    struct Case
    {
        const char* what;
        Followed followed;
        double bpm, ppq, barStart;
        TimeSignature signature;
        const char* counter;
    };
    const Case cases[] = {
        {"4/4 at 90, bar 3 beat 2 and a half",
         {true, 96000, true, 90.0, 4.0, 4.0, 3, 2, 0.5},
         90.0,
         9.5,
         8.0,
         {4, 4},
         "3.2"},
        {"6/8 at 180 eighths, bar 2 beat 4",
         {true, 0, true, 180.0, 6.0, 8.0, 2, 4, 0.0},
         90.0,
         4.5,
         3.0,
         {6, 8},
         "2.4"},
        {"a metre the transport cannot count keeps the last",
         {false, 0, true, 120.0, 4.0, 3.0, 1, 1, 0.0},
         160.0,
         0.0,
         0.0,
         {6, 8},
         "1.1"},
        {"no bar and beat: one second at the own 120",
         {true, 48000, false, 0.0, 0.0, 0.0, 0, 0, 0.0},
         120.0,
         2.0,
         0.0,
         {4, 4},
         "1.3"},
    };
    morlane::StandaloneTransport transport;
    transport.prepare(48000.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        transport.beginFollowedBlock(c.followed);
        const auto position = transport.getPosition();
        ASSERT_TRUE(position.hasValue());
        EXPECT_EQ(position->getIsPlaying(), c.followed.rolling);
        EXPECT_DOUBLE_EQ(position->getBpm().orFallback(0.0), c.bpm);
        EXPECT_DOUBLE_EQ(position->getPpqPosition().orFallback(-1.0), c.ppq);
        EXPECT_DOUBLE_EQ(position->getPpqPositionOfLastBarStart().orFallback(-1.0), c.barStart);
        EXPECT_EQ(position->getTimeInSamples().orFallback(-1), c.followed.frame);
        const auto signature = position->getTimeSignature().orFallback(juce::AudioPlayHead::TimeSignature{});
        EXPECT_EQ(signature.numerator, c.signature.numerator);
        EXPECT_EQ(signature.denominator, c.signature.denominator);
        const auto counter = transport.getBarAndBeat();
        EXPECT_EQ(juce::String(counter.bar) + "." + juce::String(counter.beat), c.counter);
        EXPECT_EQ(transport.getHeardTempo(), c.bpm);
        EXPECT_EQ(transport.wasHeardPlaying(), c.followed.rolling);
    }
}
} // namespace
