#pragma once

#include "engine/trigger_event_list.h"
#include "engine/trigger_settings.h"

namespace morlane
{
// The lowest note that chooses a pattern (C1, pattern 1); the next seven choose
// patterns 2 to 8.
inline constexpr int kFirstPatternNote = 36;

// What happens at one sample of a block.
struct BlockCut
{
    int offset = 0;       // from the block's first sample
    bool restart = false; // the step clock starts again there: step 0, progress 0
    int pattern = -1;     // the pattern index a note chose there, or -1
};

// The samples of a block at which its notes and transients act, in order, for one
// stretch of the block (the block itself, or one of the slices a long block is taken
// in). Notes 36 to 43 choose patterns 1 to 8 in every mode; in the MIDI mode every
// note restarts the clock, in the audio mode every transient does. Notes that do
// nothing in the mode (any other note outside the MIDI mode) make no cut; notes and
// transients at one sample make one cut, the last note's pattern standing. A note at
// or past the block's end acts at its last sample.
class BlockCuts
{
public:
    // events: the block's notes; nextEvent: the first of them not yet passed (carried
    // from stretch to stretch); onsets: the transients of the stretch [begin, end), as
    // offsets from begin, in order; blockLength: the whole block's sample count.
    BlockCuts(const TriggerEventList& events, int& nextEvent, const int* onsets, int onsetCount, TriggerMode mode,
              int begin, int end, int blockLength) noexcept;

    // The next cut of the stretch; false when there is none left.
    bool next(BlockCut& cut) noexcept;

private:
    int eventOffset(int index) const noexcept;

    const TriggerEventList& events;
    int& nextEvent;
    const int* onsets;
    int onsetCount;
    int nextOnset = 0;
    TriggerMode mode;
    int begin, end, lastSample;
};
} // namespace morlane
