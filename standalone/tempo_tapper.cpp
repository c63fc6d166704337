/*
 * Turns tap times into a tempo by averaging up to four recent intervals kept in a ring.
 */
#include "standalone/tempo_tapper.h"

namespace morlane
{
std::optional<double> TempoTapper::tap(double seconds) noexcept
{
    const auto previous = lastTap;
    lastTap = seconds;
    // A time that does not advance restarts too, which keeps the sum below above zero.
    if (!previous.has_value() || seconds - *previous > kRestartAfterSeconds || seconds <= *previous)
    {
        count = 0;
        next = 0;
        return std::nullopt;
    }

    intervals[static_cast<size_t>(next)] = seconds - *previous;
    next = (next + 1) % kIntervalsAveraged;
    if (count < kIntervalsAveraged)
        ++count;

    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += intervals[static_cast<size_t>(i)];
    // Four intervals of 0.5 s give 60 * 4 / 2 = 120.
    return 60.0 * count / sum;
}
} // namespace morlane
