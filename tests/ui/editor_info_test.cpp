/*
 * Checks how a stored scale becomes a usable one and how the window size follows from it. Finite
 * values are clamped to 0.8 to 2.0, while infinities and NaN fall back to 1.0 instead of going to
 * an end of the range.
 */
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
    // Sizes are cut, not rounded: 386 times 1.1 is 424.6 and gives 424. The product has to be
    // taken in float, where 880 times 0.9f is 792; in double it falls just short and would be cut
    // to 791.
    const Case cases[] = {{1.0f, 880, 386}, {0.8f, 704, 308}, {0.9f, 792, 347}, {1.1f, 968, 424}, {2.0f, 1760, 772}};
    for (const auto& c : cases)
    {
        info.scale = c.scale;
        EXPECT_EQ(info.scaledWidth(), c.width) << c.scale;
        EXPECT_EQ(info.scaledHeight(), c.height) << c.scale;
    }
}
} // namespace
