#include "engine/audio_peaks.h"
#include "ui/sequencer/audio_layer.h"

#include <gtest/gtest.h>

#include <vector>

using morlane::AudioLayer;
using morlane::AudioPeaks;

namespace
{
// An audio thread's blocks as the engine measures them: one slot each, at a level.
struct Player
{
    Player() { peaks.watch(true); } // as an open window does
    void block(int pattern, int slot, float input, float output, bool playing = true)
    {
        const int n = 16;
        const morlane::StepRun run{slot / AudioPeaks::kSlotsPerStep, 0, n};
        std::vector<float> progress(n, (static_cast<float>(slot % AudioPeaks::kSlotsPerStep) + 0.5f) /
                                           static_cast<float>(AudioPeaks::kSlotsPerStep));
        std::vector<float> in(n, input), out(n, output);
        peaks.beginBlock(playing, pattern);
        peaks.measureInput(&run, 1, progress.data(), in.data(), in.data(), n);
        peaks.measureOutput(&run, 1, progress.data(), out.data(), out.data(), n);
        peaks.endBlock();
    }
    AudioPeaks peaks;
};

// What was measured shows as it was, and stays while the transport plays on
// (until the slot is measured again); the changes name the slots that moved.
TEST(AudioLayer, ShowsWhatWasMeasuredUntilItIsMeasuredAgain)
{
    Player player;
    AudioLayer layer;
    player.block(2, 5, 0.5f, 0.25f);
    player.block(2, 6, 0.8f, 0.0f);
    layer.update(player.peaks, 2, 8);
    EXPECT_NEAR(layer.input(5), 0.5f, 1e-3f);
    EXPECT_NEAR(layer.output(5), 0.25f, 1e-3f);
    EXPECT_NEAR(layer.input(6), 0.8f, 1e-3f);
    ASSERT_EQ(layer.getChanges().size(), 2u);
    EXPECT_EQ(layer.getChanges()[0].slot, 5);
    EXPECT_NEAR(layer.getChanges()[0].high, 0.5f, 1e-3f);

    // The transport plays elsewhere in the cycle: these two hold still and are not repainted.
    for (int tick = 0; tick < 40; ++tick)
    {
        player.block(2, 40, 0.3f, 0.3f);
        layer.update(player.peaks, 2, 8);
    }
    EXPECT_NEAR(layer.input(5), 0.5f, 1e-3f);
    EXPECT_TRUE(layer.getChanges().empty());

    // Measured again, quieter: at once.
    player.block(2, 5, 0.1f, 0.05f);
    layer.update(player.peaks, 2, 8);
    EXPECT_NEAR(layer.input(5), 0.1f, 1e-3f);
    EXPECT_NEAR(layer.output(5), 0.05f, 1e-3f);
}

struct Fading
{
    const char* name;
    // What happens after slot 5 was measured, every tick.
    void (*tick)(Player&);
    int shownPattern;
    int length;
    int ticksBeforeFalling; // how long it takes to tell
};

// When the transport stops, the audio falls silent or another pattern plays,
// and for slots past the pattern's length, the shown levels fall away by the
// release every tick, gone about half a second (35 ticks of 16 ms) after it
// is told.
TEST(AudioLayer, FallsAwayWhenNothingPlaysThereAnyMore)
{
    const Fading cases[] = {
        {"the transport stops", [](Player& p) { p.block(2, 40, 0.5f, 0.5f, false); }, 2, 8, AudioLayer::kStoppedTicks},
        {"the audio falls silent", [](Player& p) { p.block(2, 40, 0.0f, 0.0f); }, 2, 8, AudioLayer::kSilentTicks},
        {"the pattern shown is gone (another plays)", [](Player& p) { p.block(3, 5, 0.5f, 0.5f); }, 2, 8, 0},
        {"past the length", [](Player& p) { p.block(2, 1, 0.5f, 0.5f); }, 2, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Player player;
        AudioLayer layer;
        player.block(2, 5, 0.5f, 0.5f);
        layer.update(player.peaks, 2, 8);
        ASSERT_NEAR(layer.input(5), 0.5f, 1e-3f);

        float before = layer.input(5);
        int ticks = 0;
        for (; ticks < 60 && layer.input(5) > 0.0f; ++ticks)
        {
            c.tick(player);
            layer.update(player.peaks, c.shownPattern, c.length);
            EXPECT_LE(layer.input(5), before);
            before = layer.input(5);
        }
        EXPECT_EQ(layer.input(5), 0.0f);
        EXPECT_EQ(layer.output(5), 0.0f);
        EXPECT_LE(ticks, c.ticksBeforeFalling + 35);
        EXPECT_GE(ticks, 5) << "a fall, not a jump";
    }
}
} // namespace
