#include "ui/sequencer/canvas.h"

#include "ui/control_texts.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/sequencer/canvas_menu.h"
#include "ui/sequencer/pattern_commands.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace morlane
{
namespace
{
// Steps at or past the pattern's length are drawn at this share of the lane colour.
constexpr float kInactiveOpacity = 0.3f;
// The rows of a step number's 20-pixel box that its digits can reach, from the top.
constexpr float kNumberInkHeight = 16.0f;

// The whole part of a stored lane value as the canvas draws it; a whole part far
// out of any lane's range gives -1, which every lane draws as "other".
int integerPart(float value) noexcept
{
    const float whole = wholePart(value);
    return whole > -2.0f && whole < 1000.0f ? static_cast<int>(whole) : -1;
}

// The group size of the strong grid lines for a rate denominator.
int groupSize(float denominator) noexcept
{
    const int d = integerPart(denominator);
    if (d % 3 == 0)
        return 3;
    if (d % 5 == 0)
        return 5;
    if (d % 7 == 0)
        return 7;
    return 4;
}

const juce::String& divisionsText(int d)
{
    static const juce::String texts[] = {
        juce::String(juce::CharPointer_UTF8("1\xc3\x97")), juce::String(juce::CharPointer_UTF8("2\xc3\x97")),
        juce::String(juce::CharPointer_UTF8("3\xc3\x97")), juce::String(juce::CharPointer_UTF8("4\xc3\x97"))};
    return texts[d];
}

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

const juce::PathStrokeType& stroke(float width)
{
    static const juce::PathStrokeType thin(1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    static const juce::PathStrokeType wide(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    return width < 1.5f ? thin : wide;
}

// Whether any of an area is being repainted. While the canvas is scaled the framework answers
// from the clip's bounding box, so a repaint of two columns far apart (the play step wrapping
// round) seems to cover every column between them; narrowing a copy of the clip answers exactly.
bool clipTouches(juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto cell = area.getSmallestIntegerContainer();
    if (!g.clipRegionIntersects(cell))
        return false;
    const juce::Graphics::ScopedSaveState state(g);
    return g.reduceClipRegion(cell);
}

// Strokes or fills a path with the clip narrowed to the path's own area: the
// software renderer's rasteriser works over the whole clip's height, so for a
// small path in a large component this saves most of the work. Nothing is done
// when the narrowed clip is empty.
void strokeClipped(juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type)
{
    if (path.isEmpty())
        return;
    const juce::Graphics::ScopedSaveState state(g);
    if (g.reduceClipRegion(path.getBounds().expanded(type.getStrokeThickness() + 1.0f).getSmallestIntegerContainer()))
        g.strokePath(path, type);
}

void fillClipped(juce::Graphics& g, const juce::Path& path)
{
    const juce::Graphics::ScopedSaveState state(g);
    if (g.reduceClipRegion(path.getBounds().expanded(1.0f).getSmallestIntegerContainer()))
        g.fillPath(path);
}

// Appends one sub-interval [b, b + w] of a step's outline; z is the lane's
// bottom (value 0) and v the step's level.
void appendShape(juce::Path& path, int type, bool plus, float b, float w, float z, float v)
{
    switch (type)
    {
    case 1:
        if (plus)
        {
            path.lineTo(b, v);
            path.quadraticTo(b + w / 3.0f, z, b + w, z);
        }
        else
        {
            path.lineTo(b, z);
            path.quadraticTo(b + w, z, b + w, v);
        }
        break;
    case 2:
        if (plus)
        {
            path.lineTo(b, v);
            path.quadraticTo(b + w, v, b + w, z);
        }
        else
        {
            path.lineTo(b, z);
            path.quadraticTo(b, v, b + w, v);
        }
        break;
    case 3:
        path.lineTo(b, plus ? z : v);
        path.lineTo(b + w / 2.0f, plus ? v : z);
        path.lineTo(b + w, plus ? z : v);
        break;
    case 4:
        path.lineTo(b, plus ? v : z);
        path.lineTo(b + w / 2.0f, plus ? v : z);
        path.lineTo(b + w / 2.0f, plus ? z : v);
        path.lineTo(b + w, plus ? z : v);
        break;
    default: // 0 and anything outside 1 to 5
        path.lineTo(b, plus ? v : z);
        path.lineTo(b + w, plus ? z : v);
        break;
    }
}

// Where a step's outline begins on its left grid line: at its level or at the lane's bottom z.
float shapeStartY(int type, bool plus, float z, float v) noexcept
{
    switch (type)
    {
    case 3:
        return plus ? z : v;
    case 5:
        return v;
    default:
        return plus ? v : z;
    }
}

// The plus form of a shape as a small icon in the box (x, t) to (x + w, u).
void appendIcon(juce::Path& path, int type, float x, float w, float t, float u)
{
    switch (type)
    {
    case 0:
        path.startNewSubPath(x, u);
        path.lineTo(x, t);
        path.lineTo(x + w, u);
        break;
    case 1:
        path.startNewSubPath(x, u);
        path.lineTo(x, t);
        path.quadraticTo(x + w / 3.0f, u, x + w, u);
        break;
    case 2:
        path.startNewSubPath(x, u);
        path.lineTo(x, t);
        path.quadraticTo(x + w, t, x + w, u);
        break;
    case 3:
        path.startNewSubPath(x, u);
        path.lineTo(x + w / 2.0f, t);
        path.lineTo(x + w, u);
        break;
    case 4:
        path.startNewSubPath(x, u);
        path.lineTo(x, t);
        path.lineTo(x + w / 2.0f, t);
        path.lineTo(x + w / 2.0f, u);
        path.lineTo(x + w, u);
        break;
    case 5:
        path.startNewSubPath(x, u);
        path.lineTo(x, t);
        path.lineTo(x + w, t);
        path.lineTo(x + w, u);
        break;
    default:
        break;
    }
}
} // namespace

Morlane_Canvas::Morlane_Canvas(juce::AudioProcessorValueTreeState& state, const juce::String& patternParameterID,
                               const juce::String& denominatorParameterID)
    : patternAttachment(state, patternParameterID), denominatorAttachment(state, denominatorParameterID)
{
    for (size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i] = state.getRawParameterValue(kParameterTable[i].id);
    setColour(primaryColourId, Colours::grey);
    setColour(primaryDimColourId, Colours::grey);
    setColour(secondaryColourId, Colours::grey);
    setColour(secondaryDimColourId, Colours::grey);
    patternAttachment.setListener(this);
    denominatorAttachment.setListener(this);
}

Morlane_Canvas::~Morlane_Canvas()
{
    denominatorAttachment.setListener(nullptr);
    patternAttachment.setListener(nullptr);
}

void Morlane_Canvas::parameterChanged(juce::RangedAudioParameter* parameter, float value)
{
    if (parameter == nullptr)
        return;
    const auto id = parameter->getParameterID();
    if (id == patternAttachment.getParameterID())
    {
        patternNumber = value;
        repaint();
    }
    if (id == denominatorAttachment.getParameterID())
    {
        rateDenominator = value;
        repaint();
    }
}

int Morlane_Canvas::shownPattern() const noexcept
{
    return patternIndexFor(patternNumber);
}

juce::Rectangle<int> Morlane_Canvas::getPlayColumnArea(int step) const
{
    const float x = gridX + static_cast<float>(step) * stepPitch;
    // From the play marker to the Type lane's bottom, exactly the step's cell: nothing of the
    // neighbouring steps reaches into it, so only this step's own parts are drawn again.
    const float top = gridY - 8.0f;
    const float bottom = gridY + laneOffset[kLaneType] + laneHeight[kLaneType];
    return juce::Rectangle<float>(x, top, stepWidth, bottom - top).getSmallestIntegerContainer();
}

ParameterValues Morlane_Canvas::currentValues() const noexcept
{
    ParameterValues values = defaultParameterValues();
    for (size_t i = 0; i < values.size(); ++i)
        if (parameterValues[i] != nullptr)
            values[i] = parameterValues[i]->load();
    return values;
}

float Morlane_Canvas::swungStepX(int s, double swing) const noexcept
{
    const double pairs = static_cast<double>(s / 2) + (s % 2 == 1 ? swing : 0.0);
    return gridX - 1.0f + static_cast<float>(2.0 * pairs) * stepPitch;
}

float Morlane_Canvas::swungStepWidth(int s, double swing) const noexcept
{
    return static_cast<float>(2.0 * (s % 2 == 0 ? swing : 1.0 - swing)) * stepPitch;
}

float Morlane_Canvas::gainY(float gain) const noexcept
{
    const float top = std::max(1.0f, convertParameters(currentValues()).depth);
    return gridY + laneOffset[kLaneLevel] + laneHeight[kLaneLevel] * (1.0f - gain / top);
}

juce::Point<float> Morlane_Canvas::curvePointPosition(const EnvelopeCurve::Point& point) const noexcept
{
    const double swing = convertParameters(envelope.getInputs().values).swing;
    return {swungStepX(point.step, swing) + point.position * swungStepWidth(point.step, swing), gainY(point.gain)};
}

juce::Range<float> Morlane_Canvas::slotRange(int slot) const noexcept
{
    const double swing = convertParameters(currentValues()).swing;
    const int step = slot / AudioPeaks::kSlotsPerStep;
    const float width = swungStepWidth(step, swing) / static_cast<float>(AudioPeaks::kSlotsPerStep);
    const float start = swungStepX(step, swing) + static_cast<float>(slot % AudioPeaks::kSlotsPerStep) * width;
    return {start, start + width};
}

Morlane_Canvas::Shown Morlane_Canvas::shownContent() const noexcept
{
    Shown shown;
    if (sequencerData == nullptr)
        return shown;
    shown.pattern = shownPattern();
    shown.denominator = rateDenominator;
    const auto values = currentValues();
    shown.swing = values[kSwingIndex];
    shown.depth = values[kDepthIndex];
    shown.length = sequencerData->patternLength[shown.pattern].load();
    for (int lane = 0; lane < kNumLanes; ++lane)
        for (int s = 0; s < kMaxSteps; ++s)
            shown.values[lane][s] = sequencerData->stepValues[shown.pattern][lane][s].load();
    return shown;
}

void Morlane_Canvas::setPlayStep(int step)
{
    auto shown = shownContent();
    bool curveChanged = false;
    if (showEnvelope && sequencerData != nullptr)
    {
        const float tempo = hostTempo != nullptr ? hostTempo->load() : static_cast<float>(kDefaultTempo);
        curveChanged = envelope.update(*sequencerData,
                                       EnvelopeCurve::inputsOf(*sequencerData, shown.pattern, currentValues(), tempo));
        if (curveChanged)
            rebuildCurvePaths();
    }
    if (showAudio && audioPeaks != nullptr && sequencerData != nullptr)
    {
        audio.update(*audioPeaks, shown.pattern, patternStepCount(shown.length));
        if (shown == lastShown && !curveChanged)
            for (const auto& change : audio.getChanges())
            {
                const auto range = slotRange(change.slot);
                repaint(juce::Rectangle<float>::leftTopRightBottom(range.getStart(), gainY(change.high) - 1.0f,
                                                                   range.getEnd(), gainY(change.low) + 1.0f)
                            .getSmallestIntegerContainer()
                            .expanded(1, 0));
            }
    }
    if (!(shown == lastShown) || curveChanged)
    {
        lastShown = shown;
        playStep = step;
        repaint();
        return;
    }
    if (step == playStep)
        return;
    const auto area = getPlayMoveArea(playStep, step);
    playStep = step;
    for (const auto& r : area)
        repaint(r);
}

juce::RectangleList<int> Morlane_Canvas::getPlayMoveArea(int from, int to) const
{
    const auto before = getPlayColumnArea(from);
    const auto after = getPlayColumnArea(to);
    // Neighbouring columns (the usual move) as one area, with the grid line between them: the
    // renderer works on one rectangle much faster than on a list of two.
    if (std::abs(from - to) == 1)
        return before.getUnion(after);
    juce::RectangleList<int> both(before);
    both.add(after);
    return both;
}

//==============================================================================
void Morlane_Canvas::paint(juce::Graphics& g)
{
    if (sequencerData == nullptr)
        return;
    prepareOutlines(g.getInternalContext().getPhysicalPixelScaleFactor());

    const auto& data = *sequencerData;
    const int p = shownPattern();
    const float storedLength = data.patternLength[p].load();
    const int length = patternStepCount(storedLength);
    const float P = stepPitch;
    const float W = stepWidth;
    const float height = static_cast<float>(getHeight());
    const auto secondary = findColour(secondaryColourId);
    auto cellX = [this](int s) { return gridX + static_cast<float>(s) * stepPitch; };
    auto lineX = [this](int k) { return gridX - 1.0f + static_cast<float>(k) * stepPitch; };
    // Parts outside the area being repainted are skipped (the timer often repaints only the play marker).
    const auto clip = g.getClipBounds().toFloat();
    auto visible = [&clip](juce::Rectangle<float> area) { return clip.intersects(area.expanded(3.0f)); };
    const float gridWidth = static_cast<float>(kMaxSteps) * P;
    auto laneArea = [&](int lane)
    { return juce::Rectangle<float>(gridX - 1.0f, gridY + laneOffset[lane], gridWidth, laneHeight[lane]); };
    // Whether an area is being repainted, exactly where the clip's bounds are wider than a tick's
    // two neighbouring columns (they may hold two areas far apart); the bounds are enough otherwise.
    const bool wideClip = clip.getWidth() > 3.0f * P;
    auto repainted = [&](juce::Rectangle<float> area)
    { return clip.intersects(area) && (!wideClip || clipTouches(g, area)); };
    // Whether step s's cell is being repainted (the play-step tick repaints two cells only). The
    // glyphs of the small lanes lie inside their cell, so no margin is needed.
    std::array<bool, kMaxSteps> columnShown{};
    for (int s = 0; s < kMaxSteps; ++s)
        columnShown[static_cast<size_t>(s)] = repainted({cellX(s), 0.0f, W, height});
    auto columnVisible = [&](int s) { return columnShown[static_cast<size_t>(s)]; };

    // The first and the last active step's markers; with one step they coincide.
    g.setColour(Colours::white);
    auto marker = [this](float right)
    {
        juce::Path triangle;
        triangle.addTriangle(right - 16.0f, gridY - 30.0f, right - 10.0f, gridY - 30.0f, right - 13.0f, gridY - 26.0f);
        return triangle;
    };
    const auto startMarker = marker(gridX + P);
    if (visible(startMarker.getBounds()))
        strokeClipped(g, startMarker, stroke(1.0f));
    const auto endMarker = marker(gridX + static_cast<float>(length) * P);
    if (visible(endMarker.getBounds()))
    {
        strokeClipped(g, endMarker, stroke(1.0f));
        fillClipped(g, endMarker);
    }

    // Step numbers: active steps bright, the rest dim. Their digits end well above the box's
    // bottom (gridY - 9 at the most), clear of the play marker's row that a play-step tick repaints.
    g.setFont(Fonts::step());
    for (int s = 0; s < kMaxSteps; ++s)
    {
        const juce::Rectangle<float> area(cellX(s), gridY - 25.0f, W, 20.0f);
        if (!clip.intersects(area.withHeight(kNumberInkHeight)))
            continue;
        g.setColour(s < length ? Colours::white : Colours::grey);
        g.drawText(stepNumberText(s), area, juce::Justification::centred);
    }

    // The playing step, while it is inside the pattern: a marker above it and a band behind its lanes.
    const bool playing = storedLength > static_cast<float>(playStep) && playStep >= 0 && playStep < kMaxSteps;
    if (playing)
    {
        g.setColour(Colours::white);
        g.fillRoundedRectangle(cellX(playStep) + 5.0f, gridY - 8.0f, W - 10.0f, 1.0f, 0.5f);
    }

    // The Level lane's background, and the band: the palette's faint white over the lane and
    // over the window's background below it, each laid down as its one opaque grey.
    const juce::Rectangle<float> levelLane(gridX, gridY - 1.0f, gridWidth, laneHeight[0] + 2.0f);
    const juce::Rectangle<float> band(cellX(playStep), gridY - 1.0f, W,
                                      laneOffset[kLaneType] + laneHeight[kLaneType] + 1.0f);
    juce::RectangleList<float> laneBackground(levelLane.getIntersection(clip));
    if (playing)
        laneBackground.subtract(band);
    g.setColour(Colours::darker);
    g.fillRectList(laneBackground);
    if (playing)
    {
        const auto inLane = band.getIntersection(levelLane);
        g.setColour(Colours::darker.overlaidWith(Colours::darkWhite));
        g.fillRect(inLane.getIntersection(clip));
        g.setColour(Colours::background.overlaidWith(Colours::darkWhite));
        g.fillRect(band.withTop(inLane.getBottom()).getIntersection(clip));
    }
    if (showAudio)
        paintAudio(g, length, clip);

    // Grid: a line between every two steps, stronger ones grouping them by the rate's denominator.
    // The lines are vertical and 1 pixel wide, so each is filled as its rectangle rather than stroked.
    auto gridLine = [&](int k)
    {
        const juce::Rectangle<float> line(lineX(k) - 0.5f, 22.0f, 1.0f, height - 22.0f);
        if (visible(line))
            g.fillRect(line);
    };
    g.setColour(Colours::dark);
    for (int k = 0; k < kMaxSteps; ++k)
        gridLine(k);
    g.setColour(Colours::light);
    const int group = groupSize(rateDenominator);
    for (int k = 0; k < kMaxSteps; k += group)
        gridLine(k);
    gridLine(kMaxSteps);

    const auto dimmed = secondary.withMultipliedAlpha(kInactiveOpacity);
    auto stepColour = [&](int s) { return s < length ? secondary : dimmed; };
    g.setColour(secondary);
    g.setFont(Fonts::label());
    const float labelWidth = gridX - 12.0f;
    auto drawLabel = [&](const char* text, int lane, float shift)
    {
        const juce::Rectangle<float> area(0.0f, gridY + laneOffset[lane] + shift, labelWidth, laneHeight[lane]);
        if (visible(area))
            g.drawText(text, area, juce::Justification::right);
    };

    // Level: one outline of every step's envelope shape, from the lane's bottom-left corner to its
    // bottom-right one. It is stroked one step at a time (each piece starting where the previous
    // ended, so the joins stay round): the renderer handles many narrow pieces much faster than
    // one piece as wide as the grid.
    drawLabel("Level", kLaneLevel, 0.0f);
    // The envelope heard lies under the steps' outline: where the two agree the outline shows
    // as it always does, and where they part the envelope shows beside it.
    if (showEnvelope)
    {
        paintEnvelope(g, length, clip);
        g.setColour(secondary);
    }
    if (visible(laneArea(kLaneLevel).withWidth(gridWidth + 2.0f)))
    {
        const float bottom = gridY + laneOffset[0] + laneHeight[0];
        float from = gridY + laneHeight[0]; // where the previous piece ended
        for (int s = 0; s < kMaxSteps; ++s)
        {
            PieceKey key;
            key.level = keepInLane(kLaneLevel, data.stepValues[p][kLaneLevel][s].load());
            key.plus = integerPart(data.stepValues[p][kLanePolarity][s].load()) == 1;
            key.divisions = integerPart(data.stepValues[p][kLaneDivisions][s].load());
            key.type = integerPart(data.stepValues[p][kLaneType][s].load());
            key.from = from;
            key.last = s == kMaxSteps - 1;
            const float a = lineX(s);
            const float v = gridY + laneOffset[0] + (1.0f - key.level) * laneHeight[0];
            // Where the piece's stroke lies: the jump from where the previous step ended, at the
            // step's left grid line, and the step's own shape, between its level and (unless it is
            // flat) the lane's bottom; the last step also closes down to the bottom right.
            constexpr float reach = 1.0f; // half the stroke
            const float start = shapeStartY(key.type, key.plus, bottom, v);
            const auto jump =
                juce::Rectangle<float>::leftTopRightBottom(a, std::min(from, start), a, std::max(from, start))
                    .expanded(reach);
            const auto shape =
                juce::Rectangle<float>::leftTopRightBottom(a, v, a + P, key.type != 5 || key.last ? bottom : v)
                    .expanded(reach);
            // A plus shape ends at the lane's bottom; only where a piece ends matters to the next.
            from = key.type != 5 && key.plus ? bottom : v;
            if (!repainted(jump) && !repainted(shape))
                continue;
            // In three parts: the step's left grid line, its cell and its right grid line, each
            // drawn only where it is repainted. A play-step tick repaints whole cells and the line
            // between them, so every part it draws lies inside it and needs no clipping.
            const int glyph = levelPieceGlyph(s, key);
            const float lane = gridY - reach;
            const float laneBottom = bottom + reach;
            const juce::Range<float> parts[] = {
                {a - 2.0f * reach, a + 1.0f}, {a + 1.0f, a + P - 1.0f}, {a + P - 1.0f, a + P + 2.0f * reach}};
            for (const auto& part : parts)
                if (repainted(
                        juce::Rectangle<float>::leftTopRightBottom(part.getStart(), lane, part.getEnd(), laneBottom)))
                    outlines.fillPart(g, glyph, stepColour(s), part);
        }
        g.setColour(secondary);
    }

    // Polarity: a plus or a minus sign per step.
    drawLabel("Polarity", kLanePolarity, 0.0f);
    if (visible(laneArea(kLanePolarity)))
    {
        for (int s = 0; s < kMaxSteps; ++s)
            if (columnVisible(s))
            {
                const bool plus = integerPart(data.stepValues[p][kLanePolarity][s].load()) == 1;
                outlines.fill(g, polarityGlyphs[plus ? 1 : 0], stepColour(s), cellX(s));
            }
    }

    // Divisions: the number of repeats per step.
    drawLabel("Divisions", kLaneDivisions, -1.0f);
    g.setFont(Fonts::bold());
    for (int s = 0; s < kMaxSteps && visible(laneArea(kLaneDivisions)); ++s)
    {
        if (!columnVisible(s))
            continue;
        const int d = integerPart(data.stepValues[p][kLaneDivisions][s].load());
        if (d < 0 || d > 3)
            continue;
        g.setColour(stepColour(s));
        // As drawText would lay it out in the step's cell, without looking the layout up each time.
        auto& glyphs = divisionsGlyphs[static_cast<size_t>(d)];
        if (glyphs.getNumGlyphs() == 0)
        {
            glyphs.addCurtailedLineOfText(Fonts::bold(), divisionsText(d), 0.0f, 0.0f, W, true);
            glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), 0.0f, 0.0f, W, laneHeight[2], juce::Justification::centred);
        }
        glyphs.draw(g, juce::AffineTransform::translation(cellX(s), gridY + laneOffset[2]));
    }

    // Type: an icon of each step's shape.
    g.setColour(secondary);
    g.setFont(Fonts::label());
    drawLabel("Type", kLaneType, -1.0f);
    g.setFont(Fonts::bold());
    if (visible(laneArea(kLaneType)))
    {
        for (int s = 0; s < kMaxSteps; ++s)
        {
            const int type = integerPart(data.stepValues[p][kLaneType][s].load());
            if (columnVisible(s) && type >= 0 && type < static_cast<int>(iconGlyphs.size()))
                outlines.fill(g, iconGlyphs[static_cast<size_t>(type)], stepColour(s), cellX(s));
        }
    }
}

void Morlane_Canvas::prepareOutlines(float scale)
{
    if (scale == outlineScale)
        return;
    for (auto& glyph : pieceGlyphs)
    {
        outlines.remove(glyph);
        glyph = 0;
    }
    for (const int glyph : polarityGlyphs)
        outlines.remove(glyph);
    for (const int glyph : iconGlyphs)
        outlines.remove(glyph);
    outlineScale = scale;
    const auto add = [this](const juce::Path& line)
    {
        juce::Path outline;
        stroke(2.0f).createStrokedPath(outline, line, {}, outlineScale);
        return outlines.add(outline);
    };

    // Relative to the step's cell: a minus, and a plus.
    const float W = stepWidth;
    const float t = gridY + laneOffset[kLanePolarity];
    const float c = t + laneHeight[kLanePolarity] / 2.0f + 1.0f;
    for (const bool plus : {false, true})
    {
        juce::Path sign;
        sign.startNewSubPath(8.0f, c);
        sign.lineTo(W - 8.0f, c);
        if (plus)
        {
            sign.startNewSubPath(W / 2.0f, t + 6.0f);
            sign.lineTo(W / 2.0f, t + laneHeight[kLanePolarity] - 4.0f);
        }
        polarityGlyphs[plus ? 1 : 0] = add(sign);
    }
    const float top = gridY + laneOffset[kLaneType] + 4.0f;
    const float bottom = gridY + laneOffset[kLaneType] + laneHeight[kLaneType] - 4.0f;
    for (size_t type = 0; type < iconGlyphs.size(); ++type)
    {
        juce::Path icon;
        appendIcon(icon, static_cast<int>(type), 5.0f, stepPitch - 10.0f, top, bottom);
        iconGlyphs[type] = add(icon);
    }
}

int Morlane_Canvas::levelPieceGlyph(int step, const PieceKey& key)
{
    auto& glyph = pieceGlyphs[static_cast<size_t>(step)];
    auto& stroked = pieceKeys[static_cast<size_t>(step)];
    if (glyph != 0 && stroked == key)
        return glyph;
    outlines.remove(glyph);

    const float P = stepPitch;
    const float a = gridX - 1.0f + static_cast<float>(step) * P; // the step's left grid line
    const float bottom = gridY + laneOffset[kLaneLevel] + laneHeight[kLaneLevel];
    const float v = gridY + laneOffset[kLaneLevel] + (1.0f - key.level) * laneHeight[kLaneLevel];
    juce::Path piece;
    piece.startNewSubPath(a, key.from);
    if (key.type == 5)
    {
        piece.lineTo(a, v);
        piece.lineTo(a + P, v);
    }
    else
    {
        const int repeats = (key.divisions >= 1 && key.divisions <= 3) ? key.divisions + 1 : 1;
        const float w = P / static_cast<float>(repeats);
        for (int i = 0; i < repeats; ++i)
            appendShape(piece, key.type, key.plus, a + static_cast<float>(i) * w, w, bottom, v);
    }
    if (key.last)
        piece.lineTo(a + P, bottom);
    juce::Path outline;
    stroke(2.0f).createStrokedPath(outline, piece, {}, outlineScale);
    glyph = outlines.add(outline);
    stroked = key;
    return glyph;
}

//==============================================================================
bool Morlane_Canvas::inGrid(float x) const noexcept
{
    return x >= gridX && x < gridX + static_cast<float>(kMaxSteps) * stepPitch;
}

bool Morlane_Canvas::inNumberRow(float x, float y) const noexcept
{
    return y >= 0.0f && y <= gridY - 4.0f && x >= gridX && x <= gridX + static_cast<float>(kMaxSteps) * stepPitch;
}

bool Morlane_Canvas::inLane(int lane, float y) const noexcept
{
    const float top = gridY + laneOffset[lane];
    return y >= top - 4.0f && y < top + laneHeight[lane] + 4.0f;
}

int Morlane_Canvas::stepAt(float x) const noexcept
{
    return std::clamp(static_cast<int>((x - gridX) / stepPitch), 0, kMaxSteps - 1);
}

float Morlane_Canvas::levelFromY(float y, bool snap) const noexcept
{
    const float top = gridY + laneOffset[0];
    float v = std::clamp(1.0f - (y - top) / laneHeight[0], 0.0f, 1.0f);
    if (snap)
        v = std::floor(12.0f * v) * (1.0f / 12.0f);
    return v;
}

void Morlane_Canvas::write(int slot, int step, float value)
{
    edited |= storeStepValue(*sequencerData, shownPattern(), slot, step, value);
}

void Morlane_Canvas::writeAll(int slot, float value)
{
    for (int s = 0; s < kMaxSteps; ++s)
        write(slot, s, value);
}

void Morlane_Canvas::writeAllRandom(int slot)
{
    for (int s = 0; s < kMaxSteps; ++s)
        write(slot, s, randomLaneValue(slot));
}

void Morlane_Canvas::writeLength(int step)
{
    edited |= storeLength(*sequencerData, shownPattern(), static_cast<float>(step + 1));
}

void Morlane_Canvas::announceEdit()
{
    if (edited && onPatternEdited)
        onPatternEdited();
    edited = false;
}

int Morlane_Canvas::regionAt(float x, float y) const noexcept
{
    if (!inGrid(x))
        return -2;
    for (int lane = kLaneLevel; lane <= kLaneType; ++lane)
        if (inLane(lane, y))
            return lane;
    return inNumberRow(x, y) ? -1 : -2;
}

// The name of the undo step a press begins.
juce::String Morlane_Canvas::stepName(int region, const juce::ModifierKeys& mods) const
{
    static const char* const lanes[] = {"Level", "Polarity", "Divisions", "Type"};
    static const char* const allOf[] = {"Levels", "Polarities", "Divisions", "Types"};
    if (region < kLaneLevel || region > kLaneType)
        return "Set Length";
    const bool ctrl = mods.isCtrlDown();
    const bool alt = mods.isAltDown();
    const auto index = static_cast<size_t>(region);
    if (ctrl && !alt)
        return juce::String("Set All ") + allOf[index];
    if (alt && !ctrl)
        return juce::String("Randomize ") + allOf[index];
    return juce::String(region == kLaneLevel ? "Draw " : "Set ") + lanes[index];
}

void Morlane_Canvas::mouseDown(const juce::MouseEvent& event)
{
    menuPress = event.mods.isRightButtonDown();
    if (menuPress)
    {
        showMenu(event.position);
        return;
    }
    if (sequencerData == nullptr)
        return;

    const float x = event.position.x;
    const float y = event.position.y;
    const bool ctrl = event.mods.isCtrlDown();
    const bool alt = event.mods.isAltDown();
    pointerStep = inGrid(x) ? stepAt(x) : -1;

    if (editHistory != nullptr)
        editHistory->beginStep(stepName(regionAt(x, y), event.mods));
    const EditHistory::Recording recording(editHistory);

    if (inNumberRow(x, y))
    {
        lengthDrag = true;
        if (inGrid(x))
            writeLength(stepAt(x));
    }

    if (inGrid(x))
    {
        const int s = stepAt(x);
        if (inLane(kLaneLevel, y))
        {
            laneDrag = true;
            dragLane = kLaneLevel;
            const float v = levelFromY(y, event.mods.isShiftDown());
            write(kLaneLevel, s, v);
            if (ctrl && !alt)
                writeAll(kLaneLevel, v);
            else if (alt && !ctrl)
                writeAllRandom(kLaneLevel);
        }
        // Polarity, divisions and type step through their whole values, wrapping after the highest.
        for (int lane = kLanePolarity; lane <= kLaneType; ++lane)
        {
            if (!inLane(lane, y))
                continue;
            laneDrag = true;
            dragLane = lane;
            const float current = keepInLane(lane, sequencerData->stepValues[shownPattern()][lane][s].load());
            int next = static_cast<int>(current) + 1;
            if (static_cast<float>(next) > laneMaximum(lane))
                next = 0;
            dragValue = next;
            write(lane, s, static_cast<float>(next));
            if (ctrl && !alt)
                writeAll(lane, static_cast<float>(next));
            else if (alt && !ctrl)
                writeAllRandom(lane);
        }
    }
    announceEdit();
}

void Morlane_Canvas::mouseDrag(const juce::MouseEvent& event)
{
    if (sequencerData == nullptr || menuPress)
        return;

    const float x = event.position.x;
    const float y = event.position.y;
    if (inGrid(x))
        pointerStep = stepAt(x);

    // Every drag event adds to the step its press began.
    const EditHistory::Recording recording(editHistory);

    if (lengthDrag && inGrid(x))
        writeLength(stepAt(x));

    if (laneDrag && !event.mods.isAltDown())
    {
        const bool ctrl = event.mods.isCtrlDown();
        if (dragLane == kLaneLevel)
        {
            // Clamped against the Level lane wherever the pointer is.
            const float v = levelFromY(y, event.mods.isShiftDown());
            if (inGrid(x))
                write(kLaneLevel, stepAt(x), v);
            if (ctrl)
                writeAll(kLaneLevel, v);
        }
        else if (!ctrl && dragLane > kLaneLevel && dragLane < kNumLanes && inGrid(x))
        {
            // The value the press gave is painted along the steps crossed, whichever lane the pointer is over.
            write(dragLane, stepAt(x), static_cast<float>(dragValue));
        }
    }
    announceEdit();
}

void Morlane_Canvas::mouseUp(const juce::MouseEvent& event)
{
    lengthDrag = false;
    laneDrag = false;
    dragLane = -1;
    menuPress = false;
    pointerStep = regionAt(event.position.x, event.position.y) >= -1 ? stepAt(event.position.x) : -1;
}

void Morlane_Canvas::mouseMove(const juce::MouseEvent& event)
{
    pointerStep = regionAt(event.position.x, event.position.y) >= -1 ? stepAt(event.position.x) : -1;
}

void Morlane_Canvas::mouseExit(const juce::MouseEvent&)
{
    if (!lengthDrag && !laneDrag)
        pointerStep = -1;
}

void Morlane_Canvas::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (sequencerData == nullptr || !inGrid(event.position.x))
        return;

    // Scrolling up raises the value with an ordinary wheel.
    const float delta = wheel.isReversed ? wheel.deltaY : -wheel.deltaY;
    if (!std::isfinite(delta))
        return;
    const int s = stepAt(event.position.x);
    const int p = shownPattern();
    for (int lane = kLaneLevel; lane <= kLaneType; ++lane)
    {
        if (!inLane(lane, event.position.y))
            continue;
        // Notches on the same value of the same pattern make one undo step.
        static const char* const names[] = {"Nudge Level", "Nudge Polarity", "Nudge Divisions", "Nudge Type"};
        if (editHistory != nullptr)
            editHistory->beginStep(names[lane], 1 + (p * kNumLanes + lane) * kMaxSteps + s);
        const EditHistory::Recording recording(editHistory);
        const float factor = lane == kLaneLevel ? 1.0f : 2.5f;
        const float current = keepInLane(lane, sequencerData->stepValues[p][lane][s].load());
        write(lane, s, current - factor * delta);
    }
    announceEdit();
}

juce::String Morlane_Canvas::getReadout() const
{
    if (sequencerData == nullptr)
        return {};
    const int p = shownPattern();
    if (lengthDrag)
        return lengthReadout(patternStepCount(sequencerData->patternLength[p].load()));
    if (pointerStep < 0 || pointerStep >= kMaxSteps)
        return {};
    const auto& lanes = sequencerData->stepValues[p];
    return stepReadout(pointerStep, lanes[kLaneLevel][pointerStep].load(), lanes[kLanePolarity][pointerStep].load(),
                       lanes[kLaneDivisions][pointerStep].load(), lanes[kLaneType][pointerStep].load());
}

juce::String Morlane_Canvas::getTooltip()
{
    return getTooltipAt(getMouseXYRelative().toFloat());
}

juce::String Morlane_Canvas::getTooltipAt(juce::Point<float> position) const
{
    if (sequencerData == nullptr)
        return {};
    const int region = regionAt(position.x, position.y);
    if (region < -1)
        return {};
    const int p = shownPattern();
    const int s = stepAt(position.x);
    const float value =
        region < 0 ? sequencerData->patternLength[p].load() : sequencerData->stepValues[p][region][s].load();
    return canvasTooltip(region, s, value);
}

void Morlane_Canvas::rebuildCurvePaths()
{
    for (auto& path : curvePaths)
        path.clear();
    curveStrokeScale = 0.0f; // stroked again at the next paint
    const auto& points = envelope.getPoints();
    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto& point = points[i];
        auto& path = curvePaths[static_cast<size_t>(point.step)];
        const auto at = curvePointPosition(point);
        // A step's first point begins its line (a path of one point counts as empty).
        if (i == 0 || points[i - 1].step != point.step)
            path.startNewSubPath(at);
        else
            path.lineTo(at);
        // Each step's line runs on to the next step's first point, so that the steps join.
        if (i + 1 < points.size() && points[i + 1].step != point.step)
            path.lineTo(curvePointPosition(points[i + 1]));
    }
}

void Morlane_Canvas::paintEnvelope(juce::Graphics& g, int length, const juce::Rectangle<float>& clip)
{
    // Stroked once per scale: the paints that follow only fill what lies in the repainted area.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (scale != curveStrokeScale)
    {
        const juce::PathStrokeType line(1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        for (size_t s = 0; s < curvePaths.size(); ++s)
        {
            curveStrokes[s].clear();
            if (!curvePaths[s].isEmpty())
                line.createStrokedPath(curveStrokes[s], curvePaths[s], {}, scale);
        }
        curveStrokeScale = scale;
    }
    g.setColour(findColour(primaryColourId));
    for (int s = 0; s < std::min(length, kMaxSteps); ++s)
    {
        const auto& stroke = curveStrokes[static_cast<size_t>(s)];
        if (!stroke.isEmpty() && clip.intersects(stroke.getBounds()))
            fillClipped(g, stroke);
    }
}

void Morlane_Canvas::paintAudio(juce::Graphics& g, int length, const juce::Rectangle<float>& clip)
{
    const auto values = currentValues();
    const auto settings = convertParameters(values);
    const float top = std::max(1.0f, settings.depth);
    const float bottom = gridY + laneOffset[kLaneLevel] + laneHeight[kLaneLevel];
    const auto levelY = [&](float level) { return bottom - laneHeight[kLaneLevel] * std::min(level, top) / top; };

    juce::RectangleList<float> inputs, outputs;
    for (int s = 0; s < std::min(length, kMaxSteps); ++s)
    {
        const float x = swungStepX(s, settings.swing);
        const float width = swungStepWidth(s, settings.swing) / static_cast<float>(AudioPeaks::kSlotsPerStep);
        if (x > clip.getRight() || x + width * AudioPeaks::kSlotsPerStep < clip.getX())
            continue;
        for (int k = 0; k < AudioPeaks::kSlotsPerStep; ++k)
        {
            const int slot = s * AudioPeaks::kSlotsPerStep + k;
            const float left = x + static_cast<float>(k) * width;
            if (const float in = audio.input(slot); in > AudioLayer::kFloor)
                inputs.addWithoutMerging({left, levelY(in), width, bottom - levelY(in)});
            if (const float out = audio.output(slot); out > AudioLayer::kFloor)
                outputs.addWithoutMerging({left, levelY(out), width, bottom - levelY(out)});
        }
    }
    g.setColour(Colours::dark);
    g.fillRectList(inputs);
    g.setColour(findColour(primaryDimColourId));
    g.fillRectList(outputs);

    // With depth above 100 %, the dry level has a line of its own.
    if (top > 1.0f)
    {
        g.setColour(Colours::light);
        g.fillRect(juce::Rectangle<float>(gridX, levelY(1.0f) - 0.5f, static_cast<float>(kMaxSteps) * stepPitch, 1.0f)
                       .getIntersection(clip));
    }
}

void Morlane_Canvas::chooseMenuItem(int item)
{
    if (item == showEnvelopeMenuItem || item == showAudioMenuItem)
    {
        (item == showEnvelopeMenuItem ? showEnvelope : showAudio) ^= true;
        if (onLayersChanged)
            onLayersChanged();
        repaint();
        return;
    }
    runCanvasMenuItem(item, editHistory);
}

void Morlane_Canvas::showMenu(juce::Point<float> position)
{
    auto menu = createCanvasMenu(editHistory, showEnvelope, showAudio);
    menu.setLookAndFeel(&getLookAndFeel());
    auto* parent = getParentComponent();
    const auto target = localAreaToGlobal(juce::Rectangle<int>(1, 1) + position.roundToInt());
    auto options = juce::PopupMenu::Options().withTargetScreenArea(target).withParentComponent(parent);
    menu.showMenuAsync(options,
                       [safe = juce::Component::SafePointer<Morlane_Canvas>(this)](int item)
                       {
                           if (safe != nullptr)
                               safe->chooseMenuItem(item);
                       });
}
} // namespace morlane
