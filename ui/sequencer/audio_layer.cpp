/*
 * Turns measured peaks into the levels shown, one update() per timer tick. A first pass over the
 * slots takes new readings as targets; a second shows each target or lets the old level decay, and
 * records what changed. Idle-tick counters and write counts carry over between calls.
 */
#include "ui/sequencer/audio_layer.h"

#include <algorithm>

namespace morlane
{
namespace
{
// A level that is no longer there, falling away by the release.
float fall(float shown) noexcept
{
    const float fallen = shown * AudioLayer::kRelease;
    // The cut to zero ends the fall: from 1.0 it comes on the 39th tick, and the slot then stops
    // reporting changes.
    return fallen < AudioLayer::kFloor ? 0.0f : fallen;
}
} // namespace

void AudioLayer::update(const AudioPeaks& peaks, int pattern, int length)
{
    changes.clear();
    const auto blocks = peaks.getMeasuredBlocks();
    ticksWithoutBlocks = blocks == seenBlocks ? ticksWithoutBlocks + 1 : 0;
    seenBlocks = blocks;

    bool heard = false;
    for (int slot = 0; slot < AudioPeaks::kSlots; ++slot)
    {
        const auto i = static_cast<size_t>(slot);
        const auto reading = peaks.read(slot);
        const bool ours = reading.pattern == pattern && slot < length * AudioPeaks::kSlotsPerStep;
        if (ours && reading.writes != seenWrites[i])
        {
            measured[i] = true;
            targetInput[i] = reading.input;
            targetOutput[i] = reading.output;
            heard = heard || reading.input > kFloor;
        }
        else if (!ours)
        {
            measured[i] = false;
        }
        // Kept for foreign slots too, so a reading already seen isn't taken as new when its
        // pattern is shown again.
        seenWrites[i] = reading.writes;
    }
    ticksWithoutSound = heard ? 0 : ticksWithoutSound + 1;
    // Stopped or silent for a while: everything falls away.
    const bool gone = ticksWithoutBlocks >= kStoppedTicks || ticksWithoutSound >= kSilentTicks;

    for (int slot = 0; slot < AudioPeaks::kSlots; ++slot)
    {
        const auto i = static_cast<size_t>(slot);
        if (gone)
            measured[i] = false;
        // What was measured shows as it is; what is gone falls away.
        const float inBefore = shownInput[i], outBefore = shownOutput[i];
        shownInput[i] = measured[i] ? targetInput[i] : fall(inBefore);
        shownOutput[i] = measured[i] ? targetOutput[i] : fall(outBefore);
        if (shownInput[i] != inBefore || shownOutput[i] != outBefore)
        {
            // Both levels count: input falling from 0.5 to 0.4 over a steady output of 0.2 gives
            // 0.2 to 0.5.
            const float low = std::min({inBefore, outBefore, shownInput[i], shownOutput[i]});
            const float high = std::max({inBefore, outBefore, shownInput[i], shownOutput[i]});
            changes.push_back({slot, low, high});
        }
    }
}
} // namespace morlane
