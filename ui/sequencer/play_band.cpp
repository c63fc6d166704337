/*
 * Draws the highlight of the playing step from the frame it is handed and keeps no state of its
 * own. tick adds the columns to repaint when the step changes. paint then takes its rectangle from
 * bandArea, so the lit column and the area reported to others stay the same.
 */
#include "ui/sequencer/play_band.h"

#include "ui/palette.h"
#include "ui/sequencer/canvas_geometry.h"

namespace morlane
{
bool PlayBand::tick(const CanvasFrame& shown, const CanvasFrame& next, juce::RectangleList<int>& dirty)
{
    if (next.playStep != shown.playStep)
        dirty.add(CanvasGeometry::playMoveArea(shown.playStep, next.playStep));
    return false;
}

juce::Rectangle<float> PlayBand::bandArea(const CanvasFrame& frame) noexcept
{
    using G = CanvasGeometry;
    if (!frame.playing())
        return {};
    // The extra pixel above gridY is added to the height too, which leaves the bottom edge exactly
    // on the Type lane's bottom.
    return {G::cellX(frame.playStep), G::gridY - 1.0f, G::stepWidth, G::laneBottom(kLaneType) - G::gridY + 1.0f};
}

void PlayBand::paint(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip)
{
    using G = CanvasGeometry;
    if (!frame.playing())
        return;
    g.setColour(Colours::white);
    g.fillRoundedRectangle(G::cellX(frame.playStep) + 5.0f, G::gridY - 8.0f, G::stepWidth - 10.0f, 1.0f, 0.5f);

    const auto band = bandArea(frame);
    const float levelBottom = G::laneBottom(kLaneLevel) + 1.0f; // the lane's background reaches a pixel below it
    g.setColour(Colours::darker.overlaidWith(Colours::darkWhite));
    // Both fills are cut at levelBottom, so they meet without a gap or an overlap.
    g.fillRect(band.withBottom(levelBottom).getIntersection(clip));
    g.setColour(Colours::background.overlaidWith(Colours::darkWhite));
    g.fillRect(band.withTop(levelBottom).getIntersection(clip));
}
} // namespace morlane
