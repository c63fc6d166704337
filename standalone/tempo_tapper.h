#pragma once

#include <array>
#include <optional>

namespace morlane
{
// Tap tempo: the tempo of the last few taps. A pause longer than one beat at
// the slowest tempo starts counting afresh, so the first tap after it only
// marks the time.
class TempoTapper
{
public:
    static constexpr int kIntervalsAveraged = 4;
    static constexpr double kRestartAfterSeconds = 3.2;

    // A tap at the time in seconds (any steady clock); the tempo in beats per
    // minute once there are two taps in a row.
    std::optional<double> tap(double seconds) noexcept;

private:
    std::array<double, kIntervalsAveraged> intervals{};
    int count = 0;
    int next = 0;
    std::optional<double> lastTap;
};
} // namespace morlane
