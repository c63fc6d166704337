#include "ui/sequencer/outline_glyphs.h"

#include <atomic>
#include <memory>

namespace morlane
{
// A typeface whose glyphs are the outlines given to it, in units of the font's height: drawn at
// height 1 they keep the component's coordinates, and the renderer scales them with the window.
class OutlineGlyphs::Face : public juce::Typeface
{
public:
    explicit Face(const juce::String& faceName) : juce::Typeface(faceName, "Regular") {}

    float getAscent() const override { return 1.0f; }
    float getDescent() const override { return 0.0f; }
    float getHeightToPointsFactor() const override { return 1.0f; }
    float getStringWidth(const juce::String&) override { return 0.0f; }
    void getGlyphPositions(const juce::String&, juce::Array<int>&, juce::Array<float>&) override {}

    // For renderers that draw glyphs from their outlines rather than their rasterised form: a
    // part has no outline of its own, and is left out rather than drawn whole.
    bool getOutlineForGlyph(int glyph, juce::Path& path) override
    {
        const auto found = glyphs.find(glyph);
        if (found == glyphs.end() || found->second.from != found->second.to)
            return false;
        const auto outline = outlines.find(found->second.outline);
        if (outline == outlines.end())
            return false;
        path = outline->second;
        return true;
    }

    // As a typeface's own would, without the vertical hinting meant for letters, and with the
    // coverage scaled by the glyph's compensation. The renderer's cache is shared with all text
    // and holds little more than a hundred glyphs, so it forgets some of ours between two paints
    // of the whole canvas: the rasterised form is kept here too, and such a miss only copies it.
    juce::EdgeTable* getEdgeTableForGlyph(int glyph, const juce::AffineTransform& transform, float) override
    {
        const auto found = glyphs.find(glyph);
        if (found == glyphs.end())
            return nullptr;
        auto& kept = rasterised[glyph];
        if (kept.table == nullptr || !(kept.transform == transform))
        {
            kept.table = rasterise(found->second, transform);
            kept.transform = transform;
        }
        if (kept.table == nullptr)
            return nullptr;
        // Kept as small as it goes, with no room to spare in its lines; the renderer's copy, which
        // it cuts to the clip, gets the usual room: the renderer's line intersection reads and
        // copies one value past a full line. Intersected with a full rectangle, every coverage
        // value comes through unchanged.
        auto* copy = new juce::EdgeTable(kept.table->getMaximumBounds());
        copy->clipToEdgeTable(*kept.table);
        return copy;
    }

    std::unique_ptr<juce::EdgeTable> rasterise(const Variant& variant, const juce::AffineTransform& transform) const
    {
        const auto outline = outlines.find(variant.outline);
        if (outline == outlines.end() || outline->second.isEmpty())
            return {};
        const auto& path = outline->second;
        auto area = path.getBoundsTransformed(transform).getSmallestIntegerContainer().expanded(1, 0);
        if (variant.from != variant.to)
        {
            // The part's edges on the device pixels nearest to them. The table is made for the
            // part alone, so that a repaint around it has nothing to cut away.
            const int left = juce::roundToInt(variant.from * transform.mat00 + transform.mat02);
            const int right = juce::roundToInt(variant.to * transform.mat00 + transform.mat02);
            area = area.getIntersection({left, area.getY(), right - left, area.getHeight()});
            if (area.isEmpty())
                return {};
        }
        auto table = std::make_unique<juce::EdgeTable>(area, path, transform);
        if (variant.levels != 256)
            table->multiplyLevels(static_cast<float>(variant.levels) / 256.0f);
        table->optimiseTable();
        return table;
    }

    struct Rasterised
    {
        std::unique_ptr<juce::EdgeTable> table;
        juce::AffineTransform transform;
    };

    std::map<int, juce::Path> outlines;
    std::map<int, Variant> glyphs; // what each glyph number draws
    std::map<int, Rasterised> rasterised;
};

namespace
{
juce::String uniqueFaceName()
{
    static std::atomic<int> faces{0};
    return "Pulsane outlines " + juce::String(++faces);
}
} // namespace

OutlineGlyphs::OutlineGlyphs() : face(new Face(uniqueFaceName())), font(juce::Typeface::Ptr(face.get()))
{
    font.setHeight(1.0f);
}

OutlineGlyphs::~OutlineGlyphs()
{
    // The renderer's cache keeps the typeface until it reuses the slots of its glyphs: let it
    // keep an empty one.
    face->rasterised.clear();
    face->glyphs.clear();
    face->outlines.clear();
}

int OutlineGlyphs::add(const juce::Path& outline)
{
    const int number = nextOutline++;
    face->outlines[number] = outline;
    return number;
}

void OutlineGlyphs::remove(int outline)
{
    if (face->outlines.erase(outline) == 0)
        return;
    for (auto i = glyphs.begin(); i != glyphs.end();)
    {
        if (i->first.outline == outline)
        {
            face->glyphs.erase(i->second);
            face->rasterised.erase(i->second);
            i = glyphs.erase(i);
        }
        else
            ++i;
    }
}

int OutlineGlyphs::size() const noexcept
{
    return static_cast<int>(face->outlines.size());
}

int OutlineGlyphs::rendererBoost(juce::Colour colour) noexcept
{
    // As the software renderer fills a glyph in a colour: by 1 + 1.6 (brightness - 0.5), above half.
    const float brightness = colour.getBrightness() - 0.5f;
    return brightness > 0.0f ? static_cast<int>((1.0f + 1.6f * brightness) * 256.0f) : 256;
}

int OutlineGlyphs::compensation(int boost) noexcept
{
    if (boost <= 256)
        return 256;
    // The smallest factor that keeps full coverage full through both scalings, each of which
    // the renderer rounds down.
    int levels = (256 * 256) / boost;
    while ((((255 * levels) >> 8) * boost) >> 8 < 255)
        ++levels;
    return levels;
}

void OutlineGlyphs::fill(juce::Graphics& g, int outline, juce::Colour colour, float x)
{
    draw(g, {outline, compensation(rendererBoost(colour)), 0.0f, 0.0f}, colour, x);
}

void OutlineGlyphs::fillPart(juce::Graphics& g, int outline, juce::Colour colour, juce::Range<float> part)
{
    if (!part.isEmpty())
        draw(g, {outline, compensation(rendererBoost(colour)), part.getStart(), part.getEnd()}, colour, 0.0f);
}

void OutlineGlyphs::draw(juce::Graphics& g, const Variant& variant, juce::Colour colour, float x)
{
    if (face->outlines.count(variant.outline) == 0)
        return;
    auto& glyph = glyphs[variant];
    if (glyph == 0)
    {
        glyph = nextGlyph++;
        face->glyphs[glyph] = variant;
    }
    const juce::Graphics::ScopedSaveState state(g);
    g.setColour(colour);
    auto& context = g.getInternalContext();
    context.setFont(font);
    context.drawGlyph(glyph, juce::AffineTransform::translation(x, 0.0f));
}
} // namespace morlane
