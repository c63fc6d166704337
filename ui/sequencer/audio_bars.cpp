/*
 * Turns the audio peaks into bars behind the steps. tick() refreshes the held levels and marks the
 * slots that changed; paint() draws from those same levels, so it shows what the last tick left.
 * Both place slots by the frame's swing and scale heights by its gain top, so the marked areas fit
 * the bars.
 */
#include "ui/sequencer/audio_bars.h"

#include "ui/palette.h"
#include "ui/sequencer/canvas_geometry.h"

#include <algorithm>

namespace morlane
{
namespace
{
using G = CanvasGeometry;
} // namespace

bool AudioBars::tick(const CanvasFrame&, const CanvasFrame& next, juce::RectangleList<int>& dirty)
{
    levels.update(audioPeaks, next.pattern, next.length);
    const double swing = next.settings().swing;
    const float top = next.gainTop();
    for (const auto& change : levels.getChanges())
    {
        const auto range = G::slotRange(change.slot, AudioPeaks::kSlotsPerStep, swing);
        // Higher gain means smaller y, so the high level is the top edge. The extra pixel on every
        // side takes in the blended edges of bars that end between pixels.
        dirty.add(juce::Rectangle<float>::leftTopRightBottom(range.getStart(), G::gainY(change.high, top) - 1.0f,
                                                             range.getEnd(), G::gainY(change.low, top) + 1.0f)
                      .getSmallestIntegerContainer()
                      .expanded(1, 0));
    }
    // No whole repaint is asked for here: a new swing or depth already makes the canvas's frames
    // differ.
    return false;
}

void AudioBars::paint(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip)
{
    const double swing = frame.settings().swing;
    const float top = frame.gainTop();
    const float bottom = G::laneBottom(kLaneLevel);
    // Levels over the scale stop at the lane's top: 1.3 with a top of 1 is drawn as 1.
    const auto levelY = [top](float level) { return G::gainY(std::min(level, top), top); };

    juce::RectangleList<float> inputs, outputs;
    for (int s = 0; s < std::min(frame.length, kMaxSteps); ++s)
    {
        const float x = G::swungStepX(s, swing);
        // The same placing as G::slotRange(), worked out once per step.
        const float width = G::swungStepWidth(s, swing) / static_cast<float>(AudioPeaks::kSlotsPerStep);
        if (x > clip.getRight() || x + width * AudioPeaks::kSlotsPerStep < clip.getX())
            continue;
        for (int k = 0; k < AudioPeaks::kSlotsPerStep; ++k)
        {
            const int slot = s * AudioPeaks::kSlotsPerStep + k;
            const float left = x + static_cast<float>(k) * width;
            // At or below the floor a slot gets no bar, so silence leaves the ground bare.
            if (const float in = levels.input(slot); in > AudioLayer::kFloor)
                inputs.addWithoutMerging({left, levelY(in), width, bottom - levelY(in)});
            if (const float out = levels.output(slot); out > AudioLayer::kFloor)
                outputs.addWithoutMerging({left, levelY(out), width, bottom - levelY(out)});
        }
    }
    g.setColour(Colours::dark);
    g.fillRectList(inputs);
    g.setColour(frame.primaryDim);
    g.fillRectList(outputs);

    // With depth above 100 %, the dry level has a line of its own.
    if (top > 1.0f)
    {
        g.setColour(Colours::light);
        g.fillRect(juce::Rectangle<float>(G::gridX, levelY(1.0f) - 0.5f, G::gridRight() - G::gridX, 1.0f)
                       .getIntersection(clip));
    }
}
} // namespace morlane
