/*
 * Fills two patterns of a fresh processor with values computed from pattern and step alone, then
 * returns its serialised state, so the edits are the same on each call.
 */
#include "edited_state.h"

#include "plugin/shell/processor.h"

namespace formats
{
juce::MemoryBlock editedState()
{
    MorlaneTemplateAudioProcessor processor;
    auto& data = processor.sequencerData;
    data.patternLength[1].store(12.0f);
    data.patternLength[2].store(5.0f);
    for (int p = 1; p <= 2; ++p)
        for (int s = 0; s < morlane::kMaxSteps; ++s)
        {
            // The remainder runs from 0 to 4, giving levels from 0.25 to 1: pattern index 1 has
            // 0.4375 at step 0 and 0.8125 at step 1.
            data.stepValues[p][morlane::kLaneLevel][s].store(0.25f +
                                                             0.75f * static_cast<float>((s * 7 + p) % 5) / 4.0f);
            data.stepValues[p][morlane::kLanePolarity][s].store(static_cast<float>((s + p) % 2));
            data.stepValues[p][morlane::kLaneDivisions][s].store(static_cast<float>(s % 4));
            data.stepValues[p][morlane::kLaneType][s].store(static_cast<float>((s + 2 * p) % 6));
        }
    juce::MemoryBlock chunk;
    processor.getStateInformation(chunk);
    return chunk;
}
} // namespace formats
