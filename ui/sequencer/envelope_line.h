#pragma once

#include "engine/sequencer_data.h"
#include "ui/sequencer/canvas_layer.h"
#include "ui/sequencer/envelope_curve.h"

#include <array>
#include <atomic>

namespace morlane
{
// The envelope heard, over the Level lane: a thin line in the primary colour
// along the gain the engine applies over a pass of the shown pattern
// (envelope_curve.h), its steps as long as the swing makes them, under the
// steps' outline (where the two agree the outline shows as always). It is
// rendered again, and the whole canvas repainted, only when what it depends on
// changed; its line is kept per step and stroked once per window scale.
class EnvelopeLine : public CanvasLayer
{
public:
    EnvelopeLine(const SequencerData& data, const std::atomic<float>& hostTempo) : sequencerData(data), tempo(hostTempo)
    {
    }

    bool tick(const CanvasFrame& shown, const CanvasFrame& next, juce::RectangleList<int>& dirty) override;
    void paint(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip) override;

    const EnvelopeCurve& getCurve() const noexcept { return curve; }
    // Where a point of the curve is drawn (canvas coordinates).
    juce::Point<float> pointPosition(const EnvelopeCurve::Point& point) const noexcept;

private:
    void rebuildPaths();

    const SequencerData& sequencerData;
    const std::atomic<float>& tempo;
    EnvelopeCurve curve;
    // The line per step, in canvas coordinates, and stroked for the scale last painted at.
    std::array<juce::Path, kMaxSteps> paths;
    std::array<juce::Path, kMaxSteps> strokes;
    float strokeScale = 0.0f;
};
} // namespace morlane
