/*
 * Runs tables of tap times, in seconds, through a new tapper per case and checks the tempo, if
 * there is one, after the last tap.
 */
#include "standalone/tempo_tapper.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct TapCase
{
    const char* what;
    std::vector<double> taps;
    std::optional<double> bpm; // after the last tap
};

TEST(TempoTapper, TempoOfTheLastFourIntervals)
{
    // Tempo is 60 * intervals / the time they span. For the last-four case, 60 * 4 / 2.0 gives
    // 120; counting the first interval too would give 100.
    const TapCase cases[] = {
        {"one tap only marks the time", {10.0}, std::nullopt},
        {"two taps half a second apart", {10.0, 10.5}, 120.0},
        {"steady taps", {0.0, 0.4, 0.8, 1.2, 1.6}, 150.0},
        {"the average of uneven taps", {0.0, 0.5, 1.1}, 60.0 * 2 / 1.1},
        {"only the last four intervals count", {0.0, 1.0, 1.5, 2.0, 2.5, 3.0}, 120.0},
        {"a pause starts afresh", {0.0, 0.5, 5.0}, std::nullopt},
        {"and counts from there", {0.0, 0.5, 5.0, 5.25}, 240.0},
        {"the slowest tempo can be tapped", {0.0, 3.0}, 20.0},
        {"a clock going back starts afresh", {5.0, 4.0}, std::nullopt},
    };
    for (const auto& c : cases)
    {
        morlane::TempoTapper tapper;
        std::optional<double> last;
        for (double t : c.taps)
            last = tapper.tap(t);
        // Stops the test on a mismatch, so an empty c.bpm is not dereferenced below.
        ASSERT_EQ(last.has_value(), c.bpm.has_value()) << c.what;
        if (last)
        {
            EXPECT_NEAR(*last, *c.bpm, 1.0e-9) << c.what;
        }
    }
}
} // namespace
