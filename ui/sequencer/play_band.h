#pragma once

#include "ui/sequencer/canvas_layer.h"

namespace morlane
{
// The playing step, while it lies inside the pattern: a short bar above its
// cell and a band lighting its column behind every lane, the palette's faint
// white laid over the Level lane and over the window's background below it,
// each as its one opaque colour. A move of the play step repaints the old and
// the new column only.
class PlayBand : public CanvasLayer
{
public:
    bool tick(const CanvasFrame& shown, const CanvasFrame& next, juce::RectangleList<int>& dirty) override;
    void paint(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip) override;

    // What the band covers, opaque, while the step plays (nothing otherwise).
    static juce::Rectangle<float> bandArea(const CanvasFrame& frame) noexcept;
};
} // namespace morlane
