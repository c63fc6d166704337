#include "ui/sequencer/ink_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using morlane::InkPicture;

namespace
{
constexpr int kWidth = 60, kHeight = 40;

// Thin ink of the kinds the canvas draws, in a few colours: a long diagonal, a
// dot just across a tile's corner, text-like specks, ink in the last pixels.
void drawInk(juce::Graphics& g, bool second)
{
    g.setColour(juce::Colour(0xffd9e360));
    juce::Path diagonal;
    diagonal.startNewSubPath(3.0f, second ? 36.0f : 2.0f);
    diagonal.lineTo(40.0f, second ? 4.0f : 37.0f);
    g.strokePath(diagonal, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour(juce::Colour(0x4dd9e360)); // a step past the length
    g.fillEllipse(second ? 30.5f : 7.5f, 7.5f, 1.2f, 1.2f);
    g.setColour(juce::Colour(0xffdcdcdc));
    g.fillRect(juce::Rectangle<float>(kWidth - 0.5f, kHeight - 0.5f, 0.5f, 0.5f));
    if (second)
        g.fillRect(juce::Rectangle<float>(50.2f, 20.0f, 0.3f, 9.0f));
}

juce::Image blank(float scale)
{
    return {juce::Image::ARGB, juce::roundToInt(kWidth * scale), juce::roundToInt(kHeight * scale), true,
            juce::SoftwareImageType()};
}

template <typename Paint> juce::Image painted(float scale, Paint paint)
{
    auto image = blank(scale);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    g.fillAll(juce::Colour(0xff222222));
    paint(g);
    return image;
}

int worstDifference(const juce::Image& a, const juce::Image& b)
{
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y);
            const auto q = b.getPixelAt(x, y);
            worst = std::max({worst, std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                              std::abs(p.getBlue() - q.getBlue())});
        }
    return worst;
}

// What the picture copies into place is what drawing the ink directly gives,
// within the rounding of compositing it: no ink is left behind in a tile taken
// for empty. After a part is rendered again (the ink there replaced), the
// picture shows the new ink and nothing of the old, there and elsewhere.
TEST(InkPicture, CopiesWhatDrawingDirectlyGives)
{
    for (const float scale : {1.0f, 1.5f, 2.0f})
    {
        SCOPED_TRACE(scale);
        InkPicture picture;
        const juce::Rectangle<int> bounds(0, 0, kWidth, kHeight);
        EXPECT_TRUE(picture.fit(bounds, scale));
        bool second = false;
        const auto ink = [&second](juce::Graphics& g, const juce::Rectangle<float>&) { drawInk(g, second); };
        picture.render(juce::RectangleList<float>(bounds.toFloat()), ink);
        EXPECT_LE(worstDifference(painted(scale, [&](juce::Graphics& g) { picture.draw(g); }),
                                  painted(scale, [](juce::Graphics& g) { drawInk(g, false); })),
                  2);
        EXPECT_LT(picture.getInkedArea().getBounds().getHeight(), juce::roundToInt(kHeight * scale) + 1);

        EXPECT_FALSE(picture.fit(bounds, scale)) << "the same size and scale keep the picture";
        second = true;
        // Where the first and the second ink differ: all but a strip on the left and one at the bottom.
        picture.render(juce::RectangleList<float>({2.0f, 0.0f, 56.0f, 38.0f}), ink);
        const auto expected = painted(scale,
                                      [](juce::Graphics& g)
                                      {
                                          // The part rendered again shows the second ink, the rest the first.
                                          {
                                              juce::Graphics::ScopedSaveState state(g);
                                              g.excludeClipRegion({2, 0, 56, 38});
                                              drawInk(g, false);
                                          }
                                          g.reduceClipRegion({2, 0, 56, 38});
                                          drawInk(g, true);
                                      });
        EXPECT_LE(worstDifference(painted(scale, [&](juce::Graphics& g) { picture.draw(g); }), expected), 2);
    }
}

// A paint copies only what lies in its clip, and the picture lands on whole
// device pixels whatever the component's position.
TEST(InkPicture, DrawsOnlyInTheClip)
{
    InkPicture picture;
    picture.fit({0, 0, kWidth, kHeight}, 1.0f);
    picture.render(juce::RectangleList<float>({0.0f, 0.0f, kWidth, kHeight}),
                   [](juce::Graphics& g, const juce::Rectangle<float>&)
                   {
                       g.setColour(juce::Colours::white);
                       g.fillRect(0, 0, kWidth, kHeight);
                   });
    auto image = blank(1.0f);
    {
        juce::Graphics g(image);
        g.reduceClipRegion({10, 5, 4, 3});
        picture.draw(g);
    }
    int inked = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            inked += image.getPixelAt(x, y).getAlpha() != 0 ? 1 : 0;
    EXPECT_EQ(inked, 12);

    auto moved = blank(1.0f);
    {
        juce::Graphics g(moved);
        g.setOrigin({3, 2});
        g.addTransform(juce::AffineTransform::translation(0.3f, 0.0f)); // rounds to the nearer pixel
        picture.draw(g);
    }
    EXPECT_EQ(moved.getPixelAt(3, 2), juce::Colours::white);
    EXPECT_EQ(moved.getPixelAt(2, 2).getAlpha(), 0);
}
} // namespace
