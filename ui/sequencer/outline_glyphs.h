#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <tuple>

namespace morlane
{
// Filled outlines (strokes already turned into the area they cover) that the
// software renderer keeps rasterised from one paint to the next. The renderer
// keeps the rasterised form of every glyph it draws; these outlines are the
// glyphs of a typeface of their own, so each is rasterised once per scale and
// every later paint only copies it into place and clips it. That is most of the
// work of a stroke, and the canvas draws the same outlines at every tick.
//
// Each outline added gets a number that is never given out again, so a stale
// picture can never be drawn for it; removed outlines leave the renderer's
// cache as it reuses its slots. The rasterised forms are also kept here, one
// for each outline and way it is drawn, so that when the renderer's small cache
// has let one go, drawing it again costs a copy. The typeface's name is unique
// to this object. Message thread only.
class OutlineGlyphs
{
public:
    OutlineGlyphs();
    ~OutlineGlyphs();

    // Adds an outline (filled by the non-zero rule, in the coordinates of the component that
    // draws it, less the x it will be drawn at) and returns its number; 0 is never one.
    int add(const juce::Path& outline);
    // Forgets an outline (nothing for 0 or a number not given out).
    void remove(int outline);
    int size() const noexcept;

    // Fills an outline in a colour, moved right by x; the graphics' state is kept. Vertically the
    // renderer places a glyph on whole device pixels: where the component's origin falls between
    // two (at some window scales) the outline moves by less than half of one.
    void fill(juce::Graphics& g, int outline, juce::Colour colour, float x = 0.0f);
    // Fills only the part of an outline (drawn unmoved) between two x, each rounded to the nearest
    // device pixel: parts that meet share no pixel, so together they draw what the whole would.
    // A part that lies inside the area being repainted is drawn without clipping it, which is
    // much of the work when a repaint cuts through a tall outline. Parts are drawn by renderers
    // that rasterise glyphs (the software renderer, the only one on Linux); one that draws
    // glyphs from their outlines leaves them out.
    void fillPart(juce::Graphics& g, int outline, juce::Colour colour, juce::Range<float> part);

    // What the renderer multiplies a glyph's coverage by when it fills it in a colour (it makes
    // bright text bolder), and the factor, in 256ths, that undoes it: coverage scaled by both
    // comes back to within one level of what it was, and full coverage stays full.
    static int rendererBoost(juce::Colour colour) noexcept;
    static int compensation(int boost) noexcept;

private:
    class Face;
    juce::ReferenceCountedObjectPtr<Face> face;
    juce::Font font;
    int nextOutline = 1;
    int nextGlyph = 1;
    struct Variant
    {
        int outline = 0;
        int levels = 256;             // the compensation
        float from = 0.0f, to = 0.0f; // the part drawn (from == to: the whole outline)
        bool operator<(const Variant& other) const noexcept
        {
            return std::tie(outline, levels, from, to) < std::tie(other.outline, other.levels, other.from, other.to);
        }
    };
    void draw(juce::Graphics& g, const Variant& variant, juce::Colour colour, float x);
    // The glyph drawn for each variant of an outline.
    std::map<Variant, int> glyphs;

    JUCE_DECLARE_NON_COPYABLE(OutlineGlyphs)
};
} // namespace morlane
