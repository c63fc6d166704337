/*
 * Builds the outlines of the steps as paths; stroking them is left to the caller. The Level
 * outline is a chain: firstPieceStart gives the starting height for the first step's levelPiece,
 * and levelPieceEnd of each step gives the `from` of the next. levelPiece lets appendShape add one
 * shape per repeat. The sign, icon and marker builders stand apart from that chain.
 */
#include "ui/sequencer/step_paths.h"

#include "ui/sequencer/canvas_geometry.h"

namespace morlane
{
namespace
{
using G = CanvasGeometry;

// Appends one part [b, b + w] of a step's outline; z is the lane's bottom (value 0) and v the
// step's level. An unknown type draws as a ramp.
void appendShape(juce::Path& path, StepType type, bool plus, float b, float w, float z, float v)
{
    // Each case first draws a line to x = b, where the path already stands after the previous
    // part. That line is the vertical jump, so the path must have a current point before this is
    // called.
    switch (type)
    {
    case StepType::steep:
        // The two directions are not mirror images: the falling curve is pulled towards the bottom
        // a third of the way along, the rising one only at the right-hand corner.
        path.lineTo(b, plus ? v : z);
        if (plus)
            path.quadraticTo(b + w / 3.0f, z, b + w, z);
        else
            path.quadraticTo(b + w, z, b + w, v);
        break;
    case StepType::soft:
        path.lineTo(b, plus ? v : z);
        if (plus)
            path.quadraticTo(b + w, v, b + w, z);
        else
            path.quadraticTo(b, v, b + w, v);
        break;
    case StepType::triangle:
        // Both ends sit at the same height: plus peaks at the level in the middle, minus starts
        // and ends at the level and dips to the bottom.
        path.lineTo(b, plus ? z : v);
        path.lineTo(b + w / 2.0f, plus ? v : z);
        path.lineTo(b + w, plus ? z : v);
        break;
    case StepType::gate:
        path.lineTo(b, plus ? v : z);
        // Two points share the x of the middle, which makes the gate's vertical edge.
        path.lineTo(b + w / 2.0f, plus ? v : z);
        path.lineTo(b + w / 2.0f, plus ? z : v);
        path.lineTo(b + w, plus ? z : v);
        break;
    case StepType::ramp:
    case StepType::flat: // drawn as one line by the caller
    case StepType::other:
        path.lineTo(b, plus ? v : z);
        path.lineTo(b + w, plus ? z : v);
        break;
    }
}
} // namespace

const juce::PathStrokeType& StepPaths::wideStroke()
{
    static const juce::PathStrokeType stroke(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    return stroke;
}

const juce::PathStrokeType& StepPaths::thinStroke()
{
    static const juce::PathStrokeType stroke(1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    return stroke;
}

float StepPaths::firstPieceStart() noexcept
{
    return G::laneBottom(kLaneLevel);
}

juce::Path StepPaths::levelPiece(int step, const DrawnStep& drawn, float from, bool last)
{
    const float P = G::stepPitch;
    const float a = G::lineX(step);
    const float bottom = G::laneBottom(kLaneLevel);
    const float v = G::levelY(drawn.level);
    juce::Path piece;
    piece.startNewSubPath(a, from);
    if (drawn.type == StepType::flat)
    {
        piece.lineTo(a, v);
        piece.lineTo(a + P, v);
    }
    else
    {
        const int repeats = drawn.repeats();
        // With 4 repeats, w is P / 4 and the parts begin at a, a + P/4, a + P/2 and a + 3P/4. Each
        // part starts where the one before it stopped, so the piece stays one unbroken line.
        const float w = P / static_cast<float>(repeats);
        for (int i = 0; i < repeats; ++i)
            appendShape(piece, drawn.type, drawn.plus, a + static_cast<float>(i) * w, w, bottom, v);
    }
    if (last)
        piece.lineTo(a + P, bottom);
    return piece;
}

// Has to agree with the last point appendShape draws for every type and direction. If a shape
// there ends elsewhere, the next piece would start at the wrong height and the outline would break
// at the grid line.
float StepPaths::levelPieceEnd(const DrawnStep& drawn) noexcept
{
    return drawn.type != StepType::flat && drawn.plus ? G::laneBottom(kLaneLevel) : G::levelY(drawn.level);
}

juce::Path StepPaths::polaritySign(bool plus)
{
    const float W = G::stepWidth;
    const float t = G::laneTop(kLanePolarity);
    // The extra pixel centres the bar on the upright: from t + 6 to 4 above the bottom, the middle
    // lies one pixel below the lane's own middle, given that the lane's bottom is its top plus its
    // height.
    const float c = t + G::laneHeight[kLanePolarity] / 2.0f + 1.0f;
    juce::Path sign;
    sign.startNewSubPath(8.0f, c);
    sign.lineTo(W - 8.0f, c);
    if (plus)
    {
        sign.startNewSubPath(W / 2.0f, t + 6.0f);
        sign.lineTo(W / 2.0f, G::laneBottom(kLanePolarity) - 4.0f);
    }
    return sign;
}

juce::Path StepPaths::typeIcon(StepType type)
{
    // The icon keeps 5 pixels free at either side of the pitch and 4 above and below; t is the
    // upper edge and u the lower, as y grows downwards.
    const float x = 5.0f;
    const float w = G::stepPitch - 10.0f;
    const float t = G::laneTop(kLaneType) + 4.0f;
    const float u = G::laneBottom(kLaneType) - 4.0f;
    juce::Path icon;
    switch (type)
    {
    case StepType::ramp:
        icon.startNewSubPath(x, u);
        icon.lineTo(x, t);
        icon.lineTo(x + w, u);
        break;
    case StepType::steep:
        icon.startNewSubPath(x, u);
        icon.lineTo(x, t);
        icon.quadraticTo(x + w / 3.0f, u, x + w, u);
        break;
    case StepType::soft:
        icon.startNewSubPath(x, u);
        icon.lineTo(x, t);
        icon.quadraticTo(x + w, t, x + w, u);
        break;
    case StepType::triangle:
        icon.startNewSubPath(x, u);
        icon.lineTo(x + w / 2.0f, t);
        icon.lineTo(x + w, u);
        break;
    case StepType::gate:
        icon.startNewSubPath(x, u);
        icon.lineTo(x, t);
        icon.lineTo(x + w / 2.0f, t);
        icon.lineTo(x + w / 2.0f, u);
        icon.lineTo(x + w, u);
        break;
    case StepType::flat:
        icon.startNewSubPath(x, u);
        icon.lineTo(x, t);
        icon.lineTo(x + w, t);
        icon.lineTo(x + w, u);
        break;
    case StepType::other:
        break;
    }
    return icon;
}

juce::Path StepPaths::lengthMarker(int step)
{
    // Measured back from the next cell's left edge, so cellX is also asked for the position one
    // past the last step.
    const float right = G::cellX(step + 1);
    const float y = G::gridY - 30.0f;
    juce::Path triangle;
    triangle.addTriangle(right - 16.0f, y, right - 10.0f, y, right - 13.0f, y + 4.0f);
    return triangle;
}
} // namespace morlane
