/*
 * Maps between canvas coordinates and what lies there: hit tests turn a position into a step,
 * region or level, and the rest gives the places to draw or repaint. Hit tests and the play column
 * use the even step grid, while the swung functions follow time, where a pair of steps still fills
 * two pitches. Nothing here keeps state.
 */
#include "ui/sequencer/canvas_geometry.h"

#include "engine/sequencer_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morlane
{
bool CanvasGeometry::inGrid(float x) noexcept
{
    // The right edge is outside, so neighbouring areas never both claim it.
    return x >= gridX && x < gridRight();
}

bool CanvasGeometry::inNumberRow(float x, float y) noexcept
{
    return y >= 0.0f && y <= gridY - 4.0f && x >= gridX && x <= gridRight();
}

bool CanvasGeometry::inLane(int lane, float y) noexcept
{
    return y >= laneTop(lane) - 4.0f && y < laneBottom(lane) + 4.0f;
}

int CanvasGeometry::stepAt(float x) noexcept
{
    // Positions beside the grid give the first or last step; callers that must tell them apart ask
    // inGrid().
    return std::clamp(static_cast<int>((x - gridX) / stepPitch), 0, kMaxSteps - 1);
}

int CanvasGeometry::regionAt(float x, float y) noexcept
{
    if (!inGrid(x))
        return kNowhere;
    // Lanes reach 4 pixels past their edges; where two overlap, the lower lane number wins.
    for (int lane = kLaneLevel; lane <= kLaneType; ++lane)
        if (inLane(lane, y))
            return lane;
    return inNumberRow(x, y) ? kNumberRow : kNowhere;
}

float CanvasGeometry::levelFromY(float y, bool snapToTwelfths) noexcept
{
    float v = std::clamp(1.0f - (y - laneTop(kLaneLevel)) / laneHeight[kLaneLevel], 0.0f, 1.0f);
    if (snapToTwelfths)
        v = std::floor(12.0f * v) * (1.0f / 12.0f);
    return v;
}

int CanvasGeometry::groupSize(float denominator) noexcept
{
    // Far out of range, a value counts as no multiple of any of them.
    const float whole = wholePart(denominator);
    // The range is tested before the cast, which is undefined for floats an int cannot hold. NaN
    // fails the test too, and -1 ends at the default of 4.
    const int d = whole > -2.0f && whole < 1000.0f ? static_cast<int>(whole) : -1;
    // The first match wins: 15 groups by 3, 35 by 5, 8 by 4, and 0 counts as a multiple of 3.
    if (d % 3 == 0)
        return 3;
    if (d % 5 == 0)
        return 5;
    if (d % 7 == 0)
        return 7;
    return 4;
}

juce::Rectangle<int> CanvasGeometry::playColumnArea(int step) noexcept
{
    // Exactly the step's cell: nothing of the neighbouring steps' cells reaches into it.
    const float top = gridY - 8.0f;
    return juce::Rectangle<float>(cellX(step), top, stepWidth, laneBottom(kLaneType) - top)
        .getSmallestIntegerContainer();
}

juce::RectangleList<int> CanvasGeometry::playMoveArea(int from, int to)
{
    const auto before = playColumnArea(from);
    const auto after = playColumnArea(to);
    // Neighbouring columns (the usual move) as one area: the renderer works on one rectangle
    // much faster than on a list of two.
    if (std::abs(from - to) == 1)
        return before.getUnion(after);
    juce::RectangleList<int> both(before);
    // The list drops overlaps, so equal steps leave a single column.
    both.add(after);
    return both;
}

float CanvasGeometry::swungStepX(int s, double swing) noexcept
{
    // Swing is the first step's share of its pair: at 0.6, step 3 starts 2 * (1 + 0.6) = 3.2
    // pitches in.
    const double pairs = static_cast<double>(s / 2) + (s % 2 == 1 ? swing : 0.0);
    return lineX(0) + static_cast<float>(2.0 * pairs) * stepPitch;
}

float CanvasGeometry::swungStepWidth(int s, double swing) noexcept
{
    // At 0.6 the steps of a pair are 1.2 and 0.8 pitches wide.
    return static_cast<float>(2.0 * (s % 2 == 0 ? swing : 1.0 - swing)) * stepPitch;
}

juce::Range<float> CanvasGeometry::slotRange(int slot, int slotsPerStep, double swing) noexcept
{
    // With 8 slots per step, slot 10 is step 1, slot 2 within it.
    const int step = slot / slotsPerStep;
    const float width = swungStepWidth(step, swing) / static_cast<float>(slotsPerStep);
    const float start = swungStepX(step, swing) + static_cast<float>(slot % slotsPerStep) * width;
    return {start, start + width};
}

float CanvasGeometry::gainY(float gain, float top) noexcept
{
    // Gain 1 under a top of 1.5 lies two thirds up the lane; gains over the top land above it
    // unless the caller limits them.
    return laneBottom(kLaneLevel) - laneHeight[kLaneLevel] * gain / top;
}
} // namespace morlane
