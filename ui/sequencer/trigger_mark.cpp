#include "ui/sequencer/trigger_mark.h"

#include "ui/palette.h"
#include "ui/sequencer/canvas_geometry.h"

namespace morlane
{
TriggerMark::TriggerMark(const std::atomic<juce::int64>& lastTrigger) noexcept
    : trigger(lastTrigger), seenTrigger(lastTrigger.load(std::memory_order_relaxed))
{
}

bool TriggerMark::tick(const CanvasFrame&, const CanvasFrame&, juce::RectangleList<int>& dirty)
{
    advance(juce::Time::getMillisecondCounterHiRes(), dirty);
    return false;
}

void TriggerMark::advance(double nowMs, juce::RectangleList<int>& dirty)
{
    const auto latest = trigger.load(std::memory_order_relaxed);
    if (latest != seenTrigger)
    {
        seenTrigger = latest;
        if (latest >= 0)
        {
            shownSince = nowMs;
            showing = true;
        }
    }
    if (!showing)
        return;
    opacity = opacityAt(nowMs - shownSince);
    // The last repaint, at opacity 0, takes the faded line away.
    showing = opacity > 0.0f;
    dirty.add(repaintArea());
}

float TriggerMark::opacityAt(double ageMs) noexcept
{
    if (!(ageMs >= 0.0) || ageMs >= kLifetimeMs)
        return 0.0f;
    return static_cast<float>(1.0 - ageMs / kLifetimeMs);
}

juce::Rectangle<float> TriggerMark::lineArea() noexcept
{
    using G = CanvasGeometry;
    // Just left of step 1, clear of the steps' outline that starts at its edge, from the play
    // marker's row to the Type lane's bottom.
    const float top = G::gridY - 8.0f;
    return {G::lineX(0) - 4.0f, top, 3.0f, G::laneBottom(kLaneType) - top};
}

juce::Rectangle<int> TriggerMark::repaintArea() noexcept
{
    // A pixel more on each side for the edges a fractional scale blends into the neighbours.
    return lineArea().getSmallestIntegerContainer().expanded(1, 1);
}

void TriggerMark::paint(juce::Graphics& g, const CanvasFrame&, const juce::Rectangle<float>& clip)
{
    if (opacity <= 0.0f)
        return;
    const auto line = lineArea().getIntersection(clip);
    if (line.isEmpty())
        return;
    g.setColour(Colours::white.withMultipliedAlpha(opacity));
    g.fillRect(line);
}
} // namespace morlane
