#include "ui/sequencer/canvas.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/sequencer/pattern_commands.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace morlane
{
namespace
{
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

// Strokes or fills a path with the clip narrowed to the path's own area: the
// software renderer's rasteriser works over the whole clip's height, so for a
// small path in a large component this saves most of the work.
void strokeClipped(juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type)
{
    const juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(path.getBounds().expanded(type.getStrokeThickness() + 1.0f).getSmallestIntegerContainer());
    g.strokePath(path, type);
}

void fillClipped(juce::Graphics& g, const juce::Path& path)
{
    const juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(path.getBounds().expanded(1.0f).getSmallestIntegerContainer());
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

juce::Rectangle<int> Morlane_Canvas::getPlayMarkerArea(int step) const
{
    const float x = gridX + static_cast<float>(step) * stepPitch;
    return juce::Rectangle<float>(x + 5.0f, gridY - 8.0f, stepWidth - 10.0f, 1.0f)
        .getSmallestIntegerContainer()
        .expanded(1);
}

Morlane_Canvas::Shown Morlane_Canvas::shownContent() const noexcept
{
    Shown shown;
    if (sequencerData == nullptr)
        return shown;
    shown.pattern = shownPattern();
    shown.denominator = rateDenominator;
    shown.length = sequencerData->patternLength[shown.pattern].load();
    for (int lane = 0; lane < kNumLanes; ++lane)
        for (int s = 0; s < kMaxSteps; ++s)
            shown.values[lane][s] = sequencerData->stepValues[shown.pattern][lane][s].load();
    return shown;
}

void Morlane_Canvas::setPlayStep(int step)
{
    auto shown = shownContent();
    if (!(shown == lastShown))
    {
        lastShown = shown;
        playStep = step;
        repaint();
        return;
    }
    if (step == playStep)
        return;
    repaint(getPlayMarkerArea(playStep));
    playStep = step;
    repaint(getPlayMarkerArea(playStep));
}

//==============================================================================
void Morlane_Canvas::paint(juce::Graphics& g)
{
    if (sequencerData == nullptr)
        return;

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

    // Step numbers: active steps bright, the rest dim.
    g.setFont(Fonts::step());
    for (int s = 0; s < kMaxSteps; ++s)
    {
        const juce::Rectangle<float> area(cellX(s), gridY - 25.0f, W, 20.0f);
        if (!visible(area))
            continue;
        g.setColour(s < length ? Colours::white : Colours::grey);
        g.drawText(stepNumberText(s), area, juce::Justification::centred);
    }

    // The playing step, while it is inside the pattern.
    if (storedLength > static_cast<float>(playStep) && playStep >= 0 && playStep < kMaxSteps)
    {
        g.setColour(Colours::white);
        g.fillRoundedRectangle(cellX(playStep) + 5.0f, gridY - 8.0f, W - 10.0f, 1.0f, 0.5f);
    }

    g.setColour(Colours::darker);
    g.fillRect(juce::Rectangle<float>(gridX, gridY - 1.0f, gridWidth, laneHeight[0] + 2.0f).getIntersection(clip));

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
    if (visible(laneArea(kLaneLevel).withWidth(gridWidth + 2.0f)))
    {
        const float bottom = gridY + laneOffset[0] + laneHeight[0];
        juce::Point<float> last(gridX - 1.0f, gridY + laneHeight[0]);
        juce::Path piece;
        for (int s = 0; s < kMaxSteps; ++s)
        {
            const float level = keepInLane(kLaneLevel, data.stepValues[p][kLaneLevel][s].load());
            const bool plus = integerPart(data.stepValues[p][kLanePolarity][s].load()) == 1;
            const int d = integerPart(data.stepValues[p][kLaneDivisions][s].load());
            const int type = integerPart(data.stepValues[p][kLaneType][s].load());
            const float a = lineX(s);
            const float v = gridY + laneOffset[0] + (1.0f - level) * laneHeight[0];
            piece.clear();
            piece.startNewSubPath(last);
            if (type == 5)
            {
                piece.lineTo(a, v);
                piece.lineTo(a + P, v);
            }
            else
            {
                const int repeats = (d >= 1 && d <= 3) ? d + 1 : 1;
                const float w = P / static_cast<float>(repeats);
                for (int i = 0; i < repeats; ++i)
                    appendShape(piece, type, plus, a + static_cast<float>(i) * w, w, bottom, v);
            }
            if (s == kMaxSteps - 1)
                piece.lineTo(lineX(kMaxSteps), gridY + laneHeight[0]);
            last = piece.getCurrentPosition();
            if (visible(piece.getBounds()))
                strokeClipped(g, piece, stroke(2.0f));
        }
    }

    // Polarity: a plus or a minus sign per step.
    drawLabel("Polarity", kLanePolarity, 0.0f);
    if (visible(laneArea(kLanePolarity)))
    {
        const float t = gridY + laneOffset[1];
        const float c = t + laneHeight[1] / 2.0f + 1.0f;
        juce::Path glyphs;
        for (int s = 0; s < kMaxSteps; ++s)
        {
            const float x = cellX(s);
            glyphs.startNewSubPath(x + 8.0f, c);
            glyphs.lineTo(x + W - 8.0f, c);
            if (integerPart(data.stepValues[p][kLanePolarity][s].load()) == 1)
            {
                glyphs.startNewSubPath(x + W / 2.0f, t + 6.0f);
                glyphs.lineTo(x + W / 2.0f, t + laneHeight[1] - 4.0f);
            }
        }
        strokeClipped(g, glyphs, stroke(2.0f));
    }

    // Divisions: the number of repeats per step.
    drawLabel("Divisions", kLaneDivisions, -1.0f);
    g.setFont(Fonts::bold());
    for (int s = 0; s < kMaxSteps && visible(laneArea(kLaneDivisions)); ++s)
    {
        const int d = integerPart(data.stepValues[p][kLaneDivisions][s].load());
        if (d < 0 || d > 3)
            continue;
        g.drawText(divisionsText(d), juce::Rectangle<float>(cellX(s), gridY + laneOffset[2], W, laneHeight[2]),
                   juce::Justification::centred);
    }

    // Type: an icon of each step's shape.
    g.setFont(Fonts::label());
    drawLabel("Type", kLaneType, -1.0f);
    g.setFont(Fonts::bold());
    if (visible(laneArea(kLaneType)))
    {
        const float t = gridY + laneOffset[3] + 4.0f;
        const float u = gridY + laneOffset[3] + laneHeight[3] - 4.0f;
        juce::Path icons;
        for (int s = 0; s < kMaxSteps; ++s)
            appendIcon(icons, integerPart(data.stepValues[p][kLaneType][s].load()), cellX(s) + 5.0f, P - 10.0f, t, u);
        strokeClipped(g, icons, stroke(2.0f));
    }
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

void Morlane_Canvas::mouseDown(const juce::MouseEvent& event)
{
    if (sequencerData == nullptr)
        return;

    const float x = event.position.x;
    const float y = event.position.y;
    const bool ctrl = event.mods.isCtrlDown();
    const bool alt = event.mods.isAltDown();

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
    if (sequencerData == nullptr)
        return;

    const float x = event.position.x;
    const float y = event.position.y;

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

void Morlane_Canvas::mouseUp(const juce::MouseEvent&)
{
    lengthDrag = false;
    laneDrag = false;
    dragLane = -1;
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
        const float factor = lane == kLaneLevel ? 1.0f : 2.5f;
        const float current = keepInLane(lane, sequencerData->stepValues[p][lane][s].load());
        write(lane, s, current - factor * delta);
    }
    announceEdit();
}
} // namespace morlane
