#include "ui/sequencer/canvas_ink.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/sequencer/canvas_geometry.h"
#include "ui/sequencer/step_paths.h"

namespace morlane
{
namespace
{
using G = CanvasGeometry;

// The rows of a step number's 20-pixel box that its digits can reach, from the top: they end well
// above the play marker's row, which a move of the play step repaints.
constexpr float kNumberInkHeight = 16.0f;

const juce::String& stepNumberText(int s)
{
    static const auto texts = []
    {
        std::array<juce::String, kMaxSteps> t;
        for (int i = 0; i < kMaxSteps; ++i)
            t[static_cast<size_t>(i)] = juce::String(i + 1);
        return t;
    }();
    return texts[static_cast<size_t>(s)];
}

juce::String countText(int divisions)
{
    return juce::String(divisions + 1) + juce::String(juce::CharPointer_UTF8("\xc3\x97")); // "×"
}

juce::Path stroked(const juce::Path& line, const juce::PathStrokeType& type, float scale)
{
    juce::Path outline;
    type.createStrokedPath(outline, line, {}, scale);
    return outline;
}

// Fills a path with the clip narrowed to its own area: the renderer's rasteriser works over the
// whole clip's height, and a step's ink is small beside the canvas.
void fillWithin(juce::Graphics& g, const juce::Path& path, juce::Point<float> offset = {})
{
    const auto bounds = path.getBounds() + offset;
    const juce::Graphics::ScopedSaveState state(g);
    if (g.reduceClipRegion(bounds.expanded(1.0f).getSmallestIntegerContainer()))
        g.fillPath(path, juce::AffineTransform::translation(offset));
}

juce::Colour stepColour(const CanvasFrame& frame, int s)
{
    return s < frame.length ? frame.secondary : frame.secondary.withMultipliedAlpha(CanvasInk::kInactiveOpacity);
}

DrawnStep drawnStep(const CanvasFrame& frame, int s)
{
    const auto i = static_cast<size_t>(s);
    return DrawnStep::of(frame.lanes[kLaneLevel][i], frame.lanes[kLanePolarity][i], frame.lanes[kLaneDivisions][i],
                         frame.lanes[kLaneType][i]);
}

// Whether any of a step's cell, across every row and lane, lies in the clip.
bool columnShown(const juce::Rectangle<float>& clip, int s)
{
    return clip.getX() < G::cellX(s) + G::stepWidth && clip.getRight() > G::cellX(s);
}
} // namespace

void CanvasInk::paintGround(juce::Graphics& g, const juce::Rectangle<float>& clip,
                            const juce::Rectangle<float>& leftOut) const
{
    juce::RectangleList<float> ground(
        juce::Rectangle<float>(G::gridX, G::gridY - 1.0f, G::gridRight() - G::gridX, G::laneHeight[kLaneLevel] + 2.0f)
            .getIntersection(clip));
    ground.subtract(leftOut);
    g.setColour(Colours::darker);
    g.fillRectList(ground);
}

void CanvasInk::paintGrid(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip) const
{
    // The lines are vertical and 1 pixel wide, so each is filled as its rectangle rather than
    // stroked. They run from the number row down through every lane, to the bottom of what is
    // painted (the clip lies inside the canvas).
    const float top = 22.0f;
    const float bottom = std::max(top, clip.getBottom());
    const auto line = [&](int k)
    {
        const juce::Rectangle<float> area(G::lineX(k) - 0.5f, top, 1.0f, bottom - top);
        if (clip.intersects(area.expanded(1.0f, 0.0f)))
            g.fillRect(area);
    };
    g.setColour(Colours::dark);
    for (int k = 0; k < kMaxSteps; ++k)
        line(k);
    g.setColour(Colours::light);
    const int group = G::groupSize(frame.denominator);
    for (int k = 0; k < kMaxSteps; k += group)
        line(k);
    line(kMaxSteps);
}

void CanvasInk::prepare(float scale)
{
    if (scale == strokeScale)
        return;
    // How finely the curves and round ends are cut up depends on the scale.
    strokeScale = scale;
    pieceStroked.fill(false);
    for (const bool plus : {false, true})
        signStrokes[plus ? 1 : 0] = stroked(StepPaths::polaritySign(plus), StepPaths::wideStroke(), scale);
    for (size_t type = 0; type < iconStrokes.size(); ++type)
        iconStrokes[type] = stroked(StepPaths::typeIcon(static_cast<StepType>(type)), StepPaths::wideStroke(), scale);
    markerStroke = stroked(StepPaths::lengthMarker(0), StepPaths::thinStroke(), scale);
}

const juce::Path& CanvasInk::pieceStroke(int step, const PieceKey& key)
{
    const auto i = static_cast<size_t>(step);
    if (!pieceStroked[i] || !(pieceKeys[i] == key))
    {
        pieceStrokes[i] =
            stroked(StepPaths::levelPiece(step, key.drawn, key.from, key.last), StepPaths::wideStroke(), strokeScale);
        pieceKeys[i] = key;
        pieceStroked[i] = true;
    }
    return pieceStrokes[i];
}

void CanvasInk::paintSteps(juce::Graphics& g, const CanvasFrame& frame, juce::Rectangle<int> bounds)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    prepare(scale);
    const bool whole = picture.fit(bounds, scale) || frame.secondary != pictureColour;
    pictureColour = frame.secondary;
    const auto stale = staleAreas(frame, whole, bounds);
    if (!stale.isEmpty())
        picture.render(stale, [this, &frame](juce::Graphics& ink, const juce::Rectangle<float>& clip)
                       { paintInk(ink, frame, clip); });
    picture.draw(g);
}

juce::RectangleList<float> CanvasInk::staleAreas(const CanvasFrame& frame, bool whole, juce::Rectangle<int> bounds)
{
    juce::RectangleList<float> stale;
    if (whole)
        stale.add(bounds.toFloat());
    for (int s = 0; s < kMaxSteps; ++s)
    {
        const ColumnKey key{drawnStep(frame, s), s < frame.length, s == frame.length - 1};
        auto& shown = columnKeys[static_cast<size_t>(s)];
        // The column's ink lies between its two grid lines and a stroke's half width beyond, and a
        // pixel more for the edges' smoothing at any scale.
        if (!whole && !(shown == key))
            stale.add(juce::Rectangle<float>::leftTopRightBottom(G::lineX(s) - 3.0f, 0.0f, G::lineX(s + 1) + 3.0f,
                                                                 static_cast<float>(bounds.getBottom())));
        shown = key;
    }
    return stale;
}

void CanvasInk::paintInk(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip)
{
    paintNumbers(g, frame, clip);
    paintLabels(g, frame, clip);
    paintOutline(g, frame, clip);
    paintSmallLanes(g, frame, clip);
}

void CanvasInk::paintNumbers(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip) const
{
    // The first and the last active step's markers; with one step they coincide.
    g.setColour(Colours::white);
    const auto lastOffset = juce::Point<float>(static_cast<float>(frame.length - 1) * G::stepPitch, 0.0f);
    if (clip.intersects(markerStroke.getBounds().expanded(1.0f)))
        fillWithin(g, markerStroke);
    if (clip.intersects((markerStroke.getBounds() + lastOffset).expanded(1.0f)))
    {
        fillWithin(g, markerStroke, lastOffset);
        fillWithin(g, StepPaths::lengthMarker(frame.length - 1));
    }

    // Active steps bright, the rest dim.
    g.setFont(Fonts::step());
    for (int s = 0; s < kMaxSteps; ++s)
    {
        const juce::Rectangle<float> area(G::cellX(s), G::gridY - 25.0f, G::stepWidth, 20.0f);
        if (!clip.intersects(area.withHeight(kNumberInkHeight)))
            continue;
        g.setColour(s < frame.length ? Colours::white : Colours::grey);
        g.drawText(stepNumberText(s), area, juce::Justification::centred);
    }
}

void CanvasInk::paintLabels(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip) const
{
    // Right-aligned at the top of each lane's rows, ending 12 pixels left of the grid; the small
    // lanes' labels a pixel higher.
    static const char* const names[] = {"Level", "Polarity", "Divisions", "Type"};
    static constexpr float shifts[] = {0.0f, 0.0f, -1.0f, -1.0f};
    g.setColour(frame.secondary);
    g.setFont(Fonts::label());
    for (int lane = kLaneLevel; lane <= kLaneType; ++lane)
    {
        const auto i = static_cast<size_t>(lane);
        const juce::Rectangle<float> area(0.0f, G::laneTop(lane) + shifts[i], G::gridX - 12.0f, G::laneHeight[i]);
        if (clip.intersects(area))
            g.drawText(names[i], area, juce::Justification::right);
    }
}

void CanvasInk::paintOutline(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip)
{
    // One outline of every step's shape, from the lane's bottom-left corner to its bottom-right
    // one, in one piece per step, each starting where the previous ended so that the joins stay
    // round.
    float from = StepPaths::firstPieceStart();
    for (int s = 0; s < kMaxSteps; ++s)
    {
        const PieceKey key{drawnStep(frame, s), from, s == kMaxSteps - 1};
        from = StepPaths::levelPieceEnd(key.drawn);
        // Each piece lies between its step's two grid lines, and a stroke's half width beyond.
        if (clip.getX() > G::lineX(s + 1) + 2.0f || clip.getRight() < G::lineX(s) - 2.0f)
            continue;
        const auto& stroke = pieceStroke(s, key);
        if (!clip.intersects(stroke.getBounds().expanded(1.0f)))
            continue;
        g.setColour(stepColour(frame, s));
        fillWithin(g, stroke);
    }
}

void CanvasInk::paintSmallLanes(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip)
{
    const auto laneShown = [&clip](int lane)
    {
        return clip.intersects(juce::Rectangle<float>::leftTopRightBottom(G::gridX, G::laneTop(lane), G::gridRight(),
                                                                          G::laneBottom(lane)));
    };
    const bool polarity = laneShown(kLanePolarity);
    const bool divisions = laneShown(kLaneDivisions);
    const bool type = laneShown(kLaneType);
    for (int s = 0; s < kMaxSteps; ++s)
    {
        if (!columnShown(clip, s))
            continue;
        const auto drawn = drawnStep(frame, s);
        const juce::Point<float> cell(G::cellX(s), 0.0f);
        g.setColour(stepColour(frame, s));
        if (polarity)
            fillWithin(g, signStrokes[drawn.plus ? 1 : 0], cell);
        if (divisions && drawn.showsCount())
        {
            // As drawText would lay it out in the step's cell, laid out once.
            auto& text = countTexts[static_cast<size_t>(drawn.divisions)];
            if (text.getNumGlyphs() == 0)
            {
                text.addCurtailedLineOfText(Fonts::bold(), countText(drawn.divisions), 0.0f, 0.0f, G::stepWidth, true);
                text.justifyGlyphs(0, text.getNumGlyphs(), 0.0f, 0.0f, G::stepWidth, G::laneHeight[kLaneDivisions],
                                   juce::Justification::centred);
            }
            text.draw(g, juce::AffineTransform::translation(cell.x, G::laneTop(kLaneDivisions)));
        }
        if (type && drawn.type != StepType::other)
            fillWithin(g, iconStrokes[static_cast<size_t>(drawn.type)], cell);
    }
}
} // namespace morlane
