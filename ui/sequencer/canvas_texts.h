#pragma once

#include "engine/sequencer_data.h"

#include <juce_graphics/juce_graphics.h>

namespace morlane
{
// The canvas's words (ui/control_texts.h holds the wording): the tooltip of
// what lies under the pointer, and the readout of the step being pointed at
// or drawn that the window's title area shows.
class CanvasTexts
{
public:
    // What the lane or the step-number row under a point (canvas coordinates) does, with its
    // value at the step there (the row: the pattern's length); empty elsewhere.
    static juce::String tooltipAt(const SequencerData& data, int pattern, juce::Point<float> at);
    // The values of a step in words, or the length while it is being dragged; empty when there is
    // no step (-1).
    static juce::String readout(const SequencerData& data, int pattern, int step, bool draggingLength);
};
} // namespace morlane
