/*
 * Feeds TransportFollower one block at a time, with or without a host position, and checks the
 * transport it hands back. The table says for each block what goes in and what must come out; the
 * last test runs about a minute of tiny blocks to catch rounding that adds up. follow() keeps
 * state between calls, so the order of the blocks is part of a case.
 */
#include "engine/transport_follower.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
using morlane::HostPosition;
using morlane::TransportFollower;

constexpr double kRate = 48000.0;
constexpr int kBlock = 480;

struct Block
{
    std::optional<HostPosition> told; // what the host gives with this block
    HostPosition expected;            // what the engine is to use for it
};

struct FollowCase
{
    const char* name;
    std::vector<Block> blocks;
};

// One quarter note at 90 bpm is 32000 samples at 48 kHz; a block of 480 samples moves
// 480 / 32000 = 0.015 quarter notes on.
const std::vector<FollowCase> kCases = {
    {"neverToldIsStoppedAtZeroAt120", {{{}, {}}, {{}, {}}}},
    {"toldOnceWhilePlayingMovesOnByEveryBlock",
     {{HostPosition{true, 4.0, 90.0, 128000.0}, {true, 4.0, 90.0, 128000.0}},
      {{}, {true, 4.015, 90.0, 128480.0}},
      {{}, {true, 4.03, 90.0, 128960.0}}}},
    {"aStoppedTransportStaysWhereItWas",
     {{HostPosition{false, 2.0, 90.0, 64000.0}, {false, 2.0, 90.0, 64000.0}}, {{}, {false, 2.0, 90.0, 64000.0}}}},
    {"everyToldPositionRealigns",
     {{HostPosition{true, 0.0, 90.0, 0.0}, {true, 0.0, 90.0, 0.0}},
      {{}, {true, 0.015, 90.0, 480.0}},
      {HostPosition{true, 8.0, 140.0, 5000.0}, {true, 8.0, 140.0, 5000.0}},
      {{}, {true, 8.0 + 480.0 * 140.0 / (60.0 * kRate), 140.0, 5480.0}}}},
    {"aHostThatTellsEveryBlockIsTakenAsTold",
     {{HostPosition{true, 1.0, 120.0, 100.0}, {true, 1.0, 120.0, 100.0}},
      {HostPosition{true, 1.0, 120.0, 100.0}, {true, 1.0, 120.0, 100.0}}}},
    {"stoppingByMessageStopsTheCarryingOn",
     {{HostPosition{true, 0.0, 90.0, 0.0}, {true, 0.0, 90.0, 0.0}},
      {HostPosition{false, 0.5, 90.0, 16000.0}, {false, 0.5, 90.0, 16000.0}},
      {{}, {false, 0.5, 90.0, 16000.0}}}},
};

class TransportFollowerTest : public ::testing::TestWithParam<FollowCase>
{
};

TEST_P(TransportFollowerTest, GivesTheEngineTheTransportOfEveryBlock)
{
    // A new follower per case, so that no position is left over from another one; it has to live
    // through all blocks of the case.
    TransportFollower follower;
    int index = 0;
    for (const auto& block : GetParam().blocks)
    {
        SCOPED_TRACE(index++);
        const HostPosition used = follower.follow(block.told, kBlock, kRate);
        EXPECT_EQ(used.playing, block.expected.playing);
        // Only ppq gets a tolerance, as steps such as 0.015 have no exact binary form. The sample
        // counts are whole numbers, which a double holds exactly.
        EXPECT_NEAR(used.ppq, block.expected.ppq, 1e-12);
        EXPECT_EQ(used.bpm, block.expected.bpm);
        EXPECT_EQ(used.timeInSamples, block.expected.timeInSamples);
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, TransportFollowerTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(TransportFollower, CarriedPositionStaysOnTheHostsGridOverAMinute)
{
    // A minute of 37-sample blocks after a single message: the carried position may not drift
    // from the one the host would have told.
    TransportFollower follower;
    follower.follow(HostPosition{true, 0.0, 90.0, 0.0}, 37, kRate);
    HostPosition used;
    // 60 * 48000 / 37 is 77837.8, cut to 77837 blocks.
    const int blocks = static_cast<int>(60.0 * kRate / 37.0);
    // Counts from 1 because the call with the message was block 0.
    for (int i = 1; i < blocks; ++i)
        used = follower.follow(std::nullopt, 37, kRate);
    // follow() gives the position at the start of a block, so the last one lies 77836 blocks after
    // the message: 2879932 samples or 89.997875 quarter notes.
    const double samples = 37.0 * (blocks - 1);
    EXPECT_EQ(used.timeInSamples, samples);
    EXPECT_NEAR(used.ppq, samples * 90.0 / (60.0 * kRate), 1e-9);
}
} // namespace
