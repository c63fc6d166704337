/*
 * Merges two ordered lists, the block's notes and the stretch's transients, by taking the earlier
 * head each time; the note index is the caller's own variable, so the next stretch goes on from
 * there.
 */
#include "engine/block_cuts.h"

#include "engine/sequencer_data.h"

#include <algorithm>
#include <climits>

namespace morlane
{
BlockCuts::BlockCuts(const TriggerEventList& blockEvents, int& next, const int* stretchOnsets, int count,
                     TriggerMode triggerMode, int stretchBegin, int stretchEnd, int blockLength) noexcept
    : events(blockEvents), nextEvent(next), onsets(stretchOnsets), onsetCount(count), mode(triggerMode),
      begin(stretchBegin), end(stretchEnd), lastSample(std::max(blockLength - 1, 0))
{
}

int BlockCuts::eventOffset(int index) const noexcept
{
    // In a block of 512 samples, an event at 600 acts at 511.
    return std::min(events[index].offset, lastSample);
}

bool BlockCuts::next(BlockCut& cut) noexcept
{
    for (;;)
    {
        const int eventAt = nextEvent < events.size() ? eventOffset(nextEvent) : INT_MAX;
        const int onsetAt = nextOnset < onsetCount ? begin + onsets[nextOnset] : INT_MAX;
        const int at = std::min(eventAt, onsetAt);
        // Returns before the note is passed, so it stays for a later stretch.
        if (at >= end)
            return false;

        cut = BlockCut{at, false, -1};
        for (; nextEvent < events.size() && eventOffset(nextEvent) == at; ++nextEvent)
        {
            const int note = events[nextEvent].note;
            if (note >= kFirstPatternNote && note < kFirstPatternNote + kNumPatterns)
                cut.pattern = note - kFirstPatternNote;
            if (mode == TriggerMode::midi)
                cut.restart = true;
        }
        // The mode is not asked here: each onset given restarts the clock.
        for (; nextOnset < onsetCount && begin + onsets[nextOnset] == at; ++nextOnset)
            cut.restart = true;
        // Otherwise the notes passed did nothing, and the loop looks further.
        if (cut.restart || cut.pattern >= 0)
            return true;
    }
}
} // namespace morlane
