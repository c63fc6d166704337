/*
 * Copies what a paint or a tick needs out of the atomic pattern data into a plain value. Later
 * questions are answered from that copy, so one paint works on one set of values and two ticks can
 * be compared.
 */
#include "ui/sequencer/canvas_frame.h"

#include "engine/parameter_table.h"
#include "engine/sequencer_rules.h"

#include <algorithm>

namespace morlane
{
CanvasFrame CanvasFrame::read(const SequencerData& data, float patternNumber, float denominator,
                              const ParameterValues& values, int playStep) noexcept
{
    CanvasFrame frame;
    frame.pattern = patternIndexFor(patternNumber);
    frame.storedLength = data.patternLength[frame.pattern].load();
    frame.length = patternStepCount(frame.storedLength);
    frame.denominator = denominator;
    frame.values = values;
    // Steps past the length are copied too, since they are drawn as well.
    for (size_t lane = 0; lane < frame.lanes.size(); ++lane)
        for (size_t s = 0; s < kMaxSteps; ++s)
            frame.lanes[lane][s] = data.stepValues[frame.pattern][lane][s].load();
    frame.playStep = playStep;
    return frame;
}

float CanvasFrame::gainTop() const noexcept
{
    // Depth 0.8 gives 1, depth 1.5 gives 1.5; never below 1, so gainY() can divide by it.
    return std::max(1.0f, settings().depth);
}

bool CanvasFrame::playing() const noexcept
{
    // Uses the length as stored: 4.5 lights steps 0 to 4.
    return storedLength > static_cast<float>(playStep) && playStep >= 0 && playStep < kMaxSteps;
}

bool CanvasFrame::showsSameAs(const CanvasFrame& other) const noexcept
{
    return pattern == other.pattern && storedLength == other.storedLength && denominator == other.denominator &&
           values[kSwingIndex] == other.values[kSwingIndex] && values[kDepthIndex] == other.values[kDepthIndex] &&
           lanes == other.lanes;
}
} // namespace morlane
