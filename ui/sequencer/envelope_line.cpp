#include "ui/sequencer/envelope_line.h"

#include "ui/sequencer/canvas_geometry.h"

#include <algorithm>

namespace morlane
{
bool EnvelopeLine::tick(const CanvasFrame&, const CanvasFrame& next, juce::RectangleList<int>&)
{
    const auto inputs = EnvelopeCurve::inputsOf(sequencerData, next.pattern, next.values, tempo.load());
    if (!curve.update(sequencerData, inputs))
        return false;
    rebuildPaths();
    return true;
}

juce::Point<float> EnvelopeLine::pointPosition(const EnvelopeCurve::Point& point) const noexcept
{
    using G = CanvasGeometry;
    const auto settings = convertParameters(curve.getInputs().values);
    return {G::swungStepX(point.step, settings.swing) + point.position * G::swungStepWidth(point.step, settings.swing),
            G::gainY(point.gain, std::max(1.0f, settings.depth))};
}

void EnvelopeLine::rebuildPaths()
{
    for (auto& path : paths)
        path.clear();
    strokeScale = 0.0f; // stroked again at the next paint
    const auto& points = curve.getPoints();
    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto& point = points[i];
        auto& path = paths[static_cast<size_t>(point.step)];
        const auto at = pointPosition(point);
        // A step's first point begins its line (a path of one point counts as empty).
        if (i == 0 || points[i - 1].step != point.step)
            path.startNewSubPath(at);
        else
            path.lineTo(at);
        // Each step's line runs on to the next step's first point, so that the steps join.
        if (i + 1 < points.size() && points[i + 1].step != point.step)
            path.lineTo(pointPosition(points[i + 1]));
    }
}

void EnvelopeLine::paint(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip)
{
    // Stroked once per scale: the paints that follow only fill what lies in the repainted area.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (scale != strokeScale)
    {
        const juce::PathStrokeType line(1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        for (size_t s = 0; s < paths.size(); ++s)
        {
            strokes[s].clear();
            if (!paths[s].isEmpty())
                line.createStrokedPath(strokes[s], paths[s], {}, scale);
        }
        strokeScale = scale;
    }
    g.setColour(frame.primary);
    for (int s = 0; s < std::min(frame.length, kMaxSteps); ++s)
    {
        const auto& stroke = strokes[static_cast<size_t>(s)];
        if (stroke.isEmpty() || !clip.intersects(stroke.getBounds()))
            continue;
        // With the clip narrowed to the line's own area: the renderer's rasteriser works over the
        // whole clip's height, and the line of one step is small beside the canvas.
        const juce::Graphics::ScopedSaveState state(g);
        if (g.reduceClipRegion(stroke.getBounds().expanded(1.0f).getSmallestIntegerContainer()))
            g.fillPath(stroke);
    }
}
} // namespace morlane
