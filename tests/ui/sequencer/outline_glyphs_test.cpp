#include "ui/sequencer/outline_glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace morlane;

namespace
{
// A stroked zigzag with a curve: steep and shallow edges, round joins and caps.
juce::Path zigzagOutline(float x)
{
    juce::Path line;
    line.startNewSubPath(x, 40.0f);
    line.lineTo(x + 6.0f, 4.0f);
    line.lineTo(x + 12.0f, 40.0f);
    line.quadraticTo(x + 20.0f, 10.0f, x + 30.0f, 12.0f);
    juce::Path outline;
    juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(outline, line);
    return outline;
}

juce::Image blank(float scale)
{
    return {juce::Image::ARGB, juce::roundToInt(64 * scale), juce::roundToInt(48 * scale), true,
            juce::SoftwareImageType()};
}

template <typename Paint> juce::Image painted(float scale, Paint paint)
{
    auto image = blank(scale);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    g.fillAll(juce::Colour(0xff202020));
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
} // namespace

// An outline drawn as a glyph, whole, moved or in parts that meet, looks as the
// same outline filled as a path, within two levels of 255: in a bright colour
// (which the renderer would embolden as it does text), a dim one and a dark
// one, at two window scales.
TEST(OutlineGlyphs, DrawAsTheOutlineFilledAsAPath)
{
    for (const float scale : {1.0f, 2.0f})
        for (const auto colour :
             {juce::Colour(0xffffd23c), juce::Colour(0xffffd23c).withMultipliedAlpha(0.3f), juce::Colour(0xff3050a0)})
        {
            SCOPED_TRACE(juce::String(scale) + " " + colour.toDisplayString(true));
            OutlineGlyphs glyphs;
            const auto reference = painted(scale,
                                           [&](juce::Graphics& g)
                                           {
                                               g.setColour(colour);
                                               g.fillPath(zigzagOutline(10.0f));
                                           });
            const int atOrigin = glyphs.add(zigzagOutline(0.0f));
            const int inPlace = glyphs.add(zigzagOutline(10.0f));
            const auto moved = painted(scale, [&](juce::Graphics& g) { glyphs.fill(g, atOrigin, colour, 10.0f); });
            const auto parts = painted(scale,
                                       [&](juce::Graphics& g)
                                       {
                                           glyphs.fillPart(g, inPlace, colour, {5.0f, 17.0f});
                                           glyphs.fillPart(g, inPlace, colour, {17.0f, 26.5f});
                                           glyphs.fillPart(g, inPlace, colour, {26.5f, 50.0f});
                                       });
            EXPECT_LE(worstDifference(moved, reference), 2);
            EXPECT_LE(worstDifference(parts, reference), 2);
            // Through a clip that cuts the outline: the renderer trims its copy of the glyph.
            // The comb's bottom row has as many edges as any row, which is where trimming a
            // table with no room to spare in its lines went wrong.
            const auto cut = [&](auto paint)
            {
                return painted(scale,
                               [&](juce::Graphics& g)
                               {
                                   g.reduceClipRegion(juce::Rectangle<int>(14, 8, 9, 30));
                                   g.excludeClipRegion(juce::Rectangle<int>(17, 20, 3, 4));
                                   paint(g);
                               });
            };
            const auto cutReference = cut(
                [&](juce::Graphics& g)
                {
                    g.setColour(colour);
                    g.fillPath(zigzagOutline(10.0f));
                });
            EXPECT_LE(
                worstDifference(cut([&](juce::Graphics& g) { glyphs.fill(g, atOrigin, colour, 10.0f); }), cutReference),
                2);
            EXPECT_LE(worstDifference(cut(
                                          [&](juce::Graphics& g) {
                                              glyphs.fillPart(g, inPlace, colour, {5.0f, 50.0f});
                                          }),
                                      cutReference),
                      2);
            juce::Path comb;
            for (int tooth = 0; tooth < 6; ++tooth)
                comb.addRectangle(12.0f + 2.5f * static_cast<float>(tooth), 6.0f, 1.3f, 33.7f);
            const int combGlyph = glyphs.add(comb);
            const auto combReference = cut(
                [&](juce::Graphics& g)
                {
                    g.setColour(colour);
                    g.fillPath(comb);
                });
            EXPECT_LE(
                worstDifference(cut([&](juce::Graphics& g) { glyphs.fill(g, combGlyph, colour); }), combReference), 2);
            // Drawn again, from the renderer's cache.
            EXPECT_LE(
                worstDifference(painted(scale, [&](juce::Graphics& g) { glyphs.fill(g, atOrigin, colour, 10.0f); }),
                                reference),
                2);
        }
}

// A removed outline draws nothing, and the number of the one that replaces it is
// new, so the renderer's cached picture of the old one is never shown for it.
TEST(OutlineGlyphs, ARemovedOutlineIsNeverDrawnAgain)
{
    OutlineGlyphs glyphs;
    const auto colour = juce::Colour(0xffffd23c);
    const int first = glyphs.add(zigzagOutline(0.0f));
    const auto drawnFirst = painted(2.0f, [&](juce::Graphics& g) { glyphs.fill(g, first, colour); });
    glyphs.remove(first);
    EXPECT_EQ(glyphs.size(), 0);
    const auto empty = painted(2.0f, [](juce::Graphics&) {});
    EXPECT_EQ(worstDifference(painted(2.0f, [&](juce::Graphics& g) { glyphs.fill(g, first, colour); }), empty), 0);

    const int second = glyphs.add(zigzagOutline(20.0f));
    EXPECT_NE(second, first);
    const auto drawnSecond = painted(2.0f, [&](juce::Graphics& g) { glyphs.fill(g, second, colour); });
    EXPECT_GT(worstDifference(drawnSecond, drawnFirst), 100) << "the new outline, not the cached old one";
    glyphs.remove(0); // nothing
    EXPECT_EQ(glyphs.size(), 1);
}

// The compensation undoes the renderer's boost: full coverage stays full and a
// partial one comes back within a level, for every colour's brightness.
TEST(OutlineGlyphs, CompensationUndoesTheRenderersBoost)
{
    EXPECT_EQ(OutlineGlyphs::rendererBoost(juce::Colour(0xff404040)), 256) << "dark colours are not boosted";
    EXPECT_EQ(OutlineGlyphs::compensation(256), 256);
    for (int value = 0; value <= 255; value += 15)
    {
        const int boost = OutlineGlyphs::rendererBoost(juce::Colour::greyLevel(static_cast<float>(value) / 255.0f));
        const int levels = OutlineGlyphs::compensation(boost);
        SCOPED_TRACE(boost);
        for (int coverage = 0; coverage <= 255; ++coverage)
        {
            const int stored = (coverage * levels) >> 8;
            const int drawn = std::min(255, (stored * boost) >> 8);
            if (coverage == 255)
                EXPECT_EQ(drawn, 255);
            else
                EXPECT_NEAR(drawn, coverage, 2) << coverage;
        }
    }
}
