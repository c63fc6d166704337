/*
 * Returns the stored position, then moves the stored copy past this block for the next call.
 */
#include "engine/transport_follower.h"

namespace morlane
{
HostPosition TransportFollower::follow(const std::optional<HostPosition>& told, int blockSamples,
                                       double sampleRate) noexcept
{
    if (told.has_value())
        next = told;
    if (!next.has_value())
        return {};

    const HostPosition current = *next;
    if (current.playing && blockSamples > 0 && sampleRate > 0.0)
    {
        next->timeInSamples += blockSamples;
        // At 120 bpm and 48000 Hz, 480 samples add 0.02 quarter notes.
        next->ppq += blockSamples * current.bpm / (60.0 * sampleRate);
    }
    return current;
}
} // namespace morlane
