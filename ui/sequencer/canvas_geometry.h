#pragma once

#include "engine/sequencer_data.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace morlane
{
// Where everything lies on the step canvas and what lies under a point, in
// canvas pixels at the design size: the grid starts at x 84 with a step every
// 24 pixels (cells 22 wide, a 2-pixel gap holding the grid line), the Level
// lane is 140 pixels high from y 44 and the three small lanes 16 each below
// it; the step numbers and the length markers sit in the row above. Pure
// functions of that fixed layout; all drawing and hit-testing use them.
struct CanvasGeometry
{
    static constexpr float gridX = 84.0f;     // the left edge of step 1's cell
    static constexpr float gridY = 44.0f;     // the Level lane's top
    static constexpr float stepWidth = 22.0f; // a cell's drawn width
    static constexpr float stepPitch = 24.0f; // from one step to the next
    static constexpr std::array<float, kNumLanes> laneHeight{140.0f, 16.0f, 16.0f, 16.0f};
    static constexpr std::array<float, kNumLanes> laneOffset{0.0f, 152.0f, 178.0f, 204.0f}; // below gridY

    // What a point is over: a lane (kLaneLevel to kLaneType), the step-number row, or neither.
    static constexpr int kNumberRow = -1;
    static constexpr int kNowhere = -2;

    // The left edge of step s's cell, and the grid line before step k (in the middle of the gap).
    static constexpr float cellX(int s) noexcept { return gridX + static_cast<float>(s) * stepPitch; }
    static constexpr float lineX(int k) noexcept { return gridX - 1.0f + static_cast<float>(k) * stepPitch; }
    static constexpr float gridRight() noexcept { return cellX(kMaxSteps); }
    static constexpr float laneTop(int lane) noexcept { return gridY + laneOffset[static_cast<size_t>(lane)]; }
    static constexpr float laneBottom(int lane) noexcept
    {
        return laneTop(lane) + laneHeight[static_cast<size_t>(lane)];
    }
    // The y of a level (0 to 1) in the Level lane.
    static constexpr float levelY(float level) noexcept
    {
        return laneTop(kLaneLevel) + (1.0f - level) * laneHeight[kLaneLevel];
    }

    // Hit-testing. The grid spans x 84 to 852, the 2-pixel gap right of a cell belonging to its
    // step; the row takes y 0 to 40 and x 84 to 852 (both ends included); each lane's rows reach
    // 4 pixels beyond it on both sides, so the row and the Level lane share y 40.
    static bool inGrid(float x) noexcept;
    static bool inNumberRow(float x, float y) noexcept;
    static bool inLane(int lane, float y) noexcept;
    // The step under x, kept within 0 to 31.
    static int stepAt(float x) noexcept;
    // The lane under a point of the grid (the first whose rows hold y), else the row, else kNowhere.
    static int regionAt(float x, float y) noexcept;

    // The level a y in the Level lane stands for, clamped to 0 to 1; snapped down to twelfths.
    static float levelFromY(float y, bool snapToTwelfths) noexcept;

    // How many steps a strong grid line groups for a rate denominator (its integer part): 3, 5 or 7
    // when it divides by them (tested in that order), 4 otherwise.
    static int groupSize(float denominator) noexcept;

    // The column of step s that its play marker and band cover, from the marker's row to the Type
    // lane's bottom; and what a move of the play step repaints: both columns, as one area (with
    // the grid line between them) when they are neighbours.
    static juce::Rectangle<int> playColumnArea(int step) noexcept;
    static juce::RectangleList<int> playMoveArea(int from, int to);

    // Where step s of a pass begins along the grid, and how wide it is, with the swing's long and
    // short steps (swing is the pair's first step's share, 0.5: every step a step pitch).
    static float swungStepX(int s, double swing) noexcept;
    static float swungStepWidth(int s, double swing) noexcept;
    // Where slot `slot` of the audio's peaks (a step's share, kSlotsPerStep a step) lies along the grid.
    static juce::Range<float> slotRange(int slot, int slotsPerStep, double swing) noexcept;
    // The y of a gain on the scale of the envelope and the audio: `top` (at least 1) at the Level
    // lane's top, 0 at its bottom.
    static float gainY(float gain, float top) noexcept;
};
} // namespace morlane
