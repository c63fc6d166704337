/*
 * Gives the pattern store its starting contents, at construction and whenever the defaults are set
 * again, covering the reserve slots as well as the used lanes.
 */
#include "engine/sequencer_data.h"

#include "engine/sequencer_rules.h"

namespace morlane
{
SequencerData::SequencerData() noexcept
{
    setDefaults();
}

void SequencerData::setDefaults() noexcept
{
    for (int p = 0; p < kNumPatterns; ++p)
    {
        patternLength[p].store(static_cast<float>(kMaxSteps));
        for (int slot = 0; slot < kNumLaneSlots; ++slot)
            for (int s = 0; s < kMaxSteps; ++s)
                stepValues[p][slot][s].store(laneDefault(slot));
    }
}
} // namespace morlane
