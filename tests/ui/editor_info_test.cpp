#include "ui/editor_info.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(EditorScale, StoredValuesBecomeASafeScale)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double stored;
        float expected;
    };
    const Case cases[] = {
        {1.0, 1.0f},
        {1.5, 1.5f},
        {0.8, 0.8f},
        {2.0, 2.0f},
        {0.5, 0.8f}, // below the range: the minimum
        {0.0, 0.8f}, // text that is not a number reads as 0
        {-3.0, 0.8f},
        {7.0, 2.0f}, // above the range: the maximum
        {std::numeric_limits<double>::quiet_NaN(), 1.0f},
        {inf, 1.0f},
        {-inf, 1.0f},
        {std::numeric_limits<double>::max(), 2.0f}, // finite, but beyond float
        {std::numeric_limits<double>::denorm_min(), 0.8f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(morlane::sanitiseEditorScale(c.stored), c.expected) << "stored " << c.stored;
}

TEST(EditorScale, WindowSizeIsTheTruncatedProduct)
{
    morlane::Morlane_EditorInfo info;
    struct Case
    {
        float scale;
        int width, height;
    };
    const Case cases[] = {{1.0f, 880, 386}, {0.8f, 704, 308}, {0.9f, 792, 347}, {1.1f, 968, 424}, {2.0f, 1760, 772}};
    for (const auto& c : cases)
    {
        info.scale = c.scale;
        EXPECT_EQ(info.scaledWidth(), c.width) << c.scale;
        EXPECT_EQ(info.scaledHeight(), c.height) << c.scale;
    }
}
// The window keeps to the user area it is on: the largest scale on the 0.1
// grid from the one wanted down that keeps its right and bottom edges inside,
// never below the minimum.
TEST(EditorScale, FitsTheWindowIntoTheScreensUserArea)
{
    const morlane::Morlane_EditorInfo info;
    const juce::Rectangle<int> wide{0, 0, 1920, 1080}, small{0, 0, 1600, 900}, right{1920, 0, 1600, 900};
    struct Case
    {
        float wanted;
        juce::Point<int> topLeft;
        juce::Rectangle<int> area;
        float expected;
    };
    const Case cases[] = {
        {1.7f, {519, 40}, wide, 1.5f},           // 519 + 1496 runs past 1920; 1.6 gives 1927
        {1.7f, {40, 40}, wide, 1.7f},            // fits as it is
        {2.0f, {0, 0}, wide, 2.0f},              // 1760 by 772
        {1.9f, {40, 60}, small, 1.7f},           // 1536 wide; 1.8 would need 1624
        {2.0f, {0, 0}, {0, 0, 1600, 500}, 1.2f}, // the height decides: 463 of 500
        {2.0f, {1960, 40}, right, 1.7f},         // a second screen: its own right edge counts
        {1.2f, {1500, 40}, small, 0.8f},         // not even the minimum fits: the minimum
        {1.0f, {-300, 0}, small, 1.0f},          // partly off the left edge: only right and bottom count
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(morlane::fitEditorScale(c.wanted, c.topLeft, c.area, info), c.expected)
            << c.wanted << " at " << c.topLeft.toString() << " in " << c.area.toString();
}
} // namespace
