/*
 * Finds the values behind a point or a step in the sequencer data and hands them to the shared
 * wording functions.
 */
#include "ui/sequencer/canvas_texts.h"

#include "engine/sequencer_rules.h"
#include "ui/control_texts.h"
#include "ui/sequencer/canvas_geometry.h"

namespace morlane
{
juce::String CanvasTexts::tooltipAt(const SequencerData& data, int pattern, juce::Point<float> at)
{
    const int region = CanvasGeometry::regionAt(at.x, at.y);
    if (region == CanvasGeometry::kNowhere)
        return {};
    const int s = CanvasGeometry::stepAt(at.x);
    // The row's code is negative, so it must be told apart before region serves as a lane index.
    const float value = region == CanvasGeometry::kNumberRow ? data.patternLength[pattern].load()
                                                             : data.stepValues[pattern][region][s].load();
    return canvasTooltip(region, s, value);
}

juce::String CanvasTexts::readout(const SequencerData& data, int pattern, int step, bool draggingLength)
{
    // Comes before the step check, so a length drag shows the length whatever step the pointer is
    // on, even -1.
    if (draggingLength)
        return lengthReadout(patternStepCount(data.patternLength[pattern].load()));
    if (step < 0 || step >= kMaxSteps)
        return {};
    const auto& lanes = data.stepValues[pattern];
    return stepReadout(step, lanes[kLaneLevel][step].load(), lanes[kLanePolarity][step].load(),
                       lanes[kLaneDivisions][step].load(), lanes[kLaneType][step].load());
}
} // namespace morlane
