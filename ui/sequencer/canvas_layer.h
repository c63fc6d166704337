#pragma once

#include "ui/sequencer/canvas_frame.h"

#include <juce_graphics/juce_graphics.h>

namespace morlane
{
// A layer of the canvas that moves while a pattern plays (the play band, the
// audio behind the steps, the envelope heard). At every timer tick it is
// brought up to what plays and tells what of the canvas it needs repainted; at
// every paint it draws itself where the canvas is repainted. Message thread only.
class CanvasLayer
{
public:
    virtual ~CanvasLayer() = default;

    // Takes the frame shown from now on (`shown` is the one shown until now) and adds to `dirty`
    // what of the canvas must be repainted for this layer; true when all of it must.
    virtual bool tick(const CanvasFrame& shown, const CanvasFrame& next, juce::RectangleList<int>& dirty) = 0;
    // Draws the layer's part within `clip` (canvas coordinates).
    virtual void paint(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip) = 0;
};
} // namespace morlane
