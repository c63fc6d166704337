#pragma once

#include "engine/host_position.h"

#include <optional>

namespace morlane
{
// The host's transport from block to block, whatever the host's message rate. Some hosts
// tell the position with every block; others only when playback starts, the tempo changes
// or the position jumps; some never. The last position told is kept and, while it plays,
// moved on by every block's length at its tempo; a position the host tells replaces it.
class TransportFollower
{
public:
    // The transport at the start of a block of blockSamples samples: what the host told for
    // this block, or else the last position told, moved on by the blocks since. Until the
    // host has told anything the transport is stopped at zero at 120 bpm.
    HostPosition follow(const std::optional<HostPosition>& told, int blockSamples, double sampleRate) noexcept;

private:
    std::optional<HostPosition> next; // where the next block starts, once the host has told
};
} // namespace morlane
