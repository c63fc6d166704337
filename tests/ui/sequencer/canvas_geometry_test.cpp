#include "ui/sequencer/canvas_geometry.h"

#include <gtest/gtest.h>

#include <utility>

using morlane::CanvasGeometry;

namespace
{
constexpr int row = CanvasGeometry::kNumberRow;
constexpr int nowhere = CanvasGeometry::kNowhere;

// What lies under a point: the row takes y 0 to 40 and x 84 to 852 with both
// ends; every lane's rows reach 4 pixels beyond it on both sides (the Level lane
// from y 40, so the row and the lane share y 40); a cell's 2-pixel gap belongs
// to its step; the grid ends before x 852.
TEST(CanvasGeometry, WhatLiesUnderAPoint)
{
    const struct
    {
        float x, y;
        int region, step;
    } cases[] = {
        {84.0f, 0.0f, row, 0},
        {95.0f, 39.9f, row, 0},
        {95.0f, 40.0f, morlane::kLaneLevel, 0},
        {95.0f, -0.1f, nowhere, 0},
        {83.9f, 100.0f, nowhere, 0},
        {851.9f, 100.0f, morlane::kLaneLevel, 31},
        {852.0f, 100.0f, nowhere, 31},
        {852.0f, 20.0f, nowhere, 31},
        {107.9f, 100.0f, morlane::kLaneLevel, 0},
        {108.0f, 100.0f, morlane::kLaneLevel, 1},
        {95.0f, 187.9f, morlane::kLaneLevel, 0},
        {95.0f, 188.0f, nowhere, 0},
        {95.0f, 192.0f, morlane::kLanePolarity, 0},
        {95.0f, 215.9f, morlane::kLanePolarity, 0},
        {95.0f, 216.5f, nowhere, 0},
        {95.0f, 218.0f, morlane::kLaneDivisions, 0},
        {95.0f, 242.0f, nowhere, 0},
        {95.0f, 244.0f, morlane::kLaneType, 0},
        {95.0f, 267.9f, morlane::kLaneType, 0},
        {95.0f, 268.0f, nowhere, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.x) + ", " + juce::String(c.y));
        EXPECT_EQ(CanvasGeometry::regionAt(c.x, c.y), c.region);
        EXPECT_EQ(CanvasGeometry::stepAt(c.x), c.step);
    }
    EXPECT_TRUE(CanvasGeometry::inNumberRow(852.0f, 20.0f)) << "the row's right end belongs to it, not to the grid";
}

TEST(CanvasGeometry, LevelFromAPosition)
{
    const struct
    {
        float y;
        bool snap;
        float level;
    } cases[] = {
        {44.0f + 35.0f, false, 0.75f},
        {41.0f, false, 1.0f},
        {187.0f, false, 0.0f},
        {184.0f, false, 0.0f},
        {44.0f + 140.0f * 0.3f, true, 8.0f * (1.0f / 12.0f)},
        {44.0f, true, 1.0f},
        {183.0f, true, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CanvasGeometry::levelFromY(c.y, c.snap), c.level) << c.y << (c.snap ? " snapped" : "");
    EXPECT_FLOAT_EQ(CanvasGeometry::levelY(0.25f), 149.0f);
}

// A move of the play step repaints its two columns, from the marker's row to the
// Type lane's bottom; neighbours as one area with the gap between them.
TEST(CanvasGeometry, WhatAPlayStepMoveRepaints)
{
    EXPECT_EQ(CanvasGeometry::playColumnArea(0), juce::Rectangle<int>(84, 36, 22, 228));
    for (const auto& [from, to] : {std::pair{0, 1}, std::pair{1, 0}})
    {
        const auto neighbours = CanvasGeometry::playMoveArea(from, to);
        EXPECT_EQ(neighbours.getNumRectangles(), 1);
        EXPECT_EQ(neighbours.getBounds(), juce::Rectangle<int>(84, 36, 46, 228));
    }
    const auto wrap = CanvasGeometry::playMoveArea(26, 0);
    EXPECT_EQ(wrap.getNumRectangles(), 2);
    EXPECT_TRUE(wrap.containsRectangle({708, 36, 22, 228}) && wrap.containsRectangle({84, 36, 22, 228}));
    EXPECT_FALSE(wrap.intersectsRectangle({108, 36, 600, 228})) << "nothing between them";
}

// The swing stretches the first step of each pair and shortens the second;
// the pair keeps its two pitches, so the pairs stay on the grid.
TEST(CanvasGeometry, SwungStepsKeepEveryPairOnTheGrid)
{
    for (const double swing : {0.5, 0.66, 0.2})
    {
        SCOPED_TRACE(swing);
        EXPECT_FLOAT_EQ(CanvasGeometry::swungStepX(0, swing), 83.0f);
        EXPECT_FLOAT_EQ(CanvasGeometry::swungStepX(1, swing), 83.0f + static_cast<float>(48.0 * swing));
        EXPECT_FLOAT_EQ(CanvasGeometry::swungStepX(6, swing), 83.0f + 3.0f * 48.0f);
        EXPECT_FLOAT_EQ(CanvasGeometry::swungStepWidth(2, swing) + CanvasGeometry::swungStepWidth(3, swing), 48.0f);
        // The fourth step's last slot ends where the fifth step begins.
        const auto slot = CanvasGeometry::slotRange(8 * 3 + 7, 8, swing);
        EXPECT_NEAR(slot.getEnd(), CanvasGeometry::swungStepX(4, swing), 1e-4f);
    }
    EXPECT_FLOAT_EQ(CanvasGeometry::gainY(1.0f, 1.0f), 44.0f);
    EXPECT_FLOAT_EQ(CanvasGeometry::gainY(1.0f, 2.0f), 114.0f);
    EXPECT_FLOAT_EQ(CanvasGeometry::gainY(0.0f, 2.0f), 184.0f);
}
} // namespace
