#pragma once

#include "ui/sequencer/drawn_step.h"

#include <juce_graphics/juce_graphics.h>

namespace morlane
{
// The lines the canvas strokes for its steps, in canvas coordinates (pure functions).
//
// The Level outline is a fixed picture of each step's envelope, not a plot of the
// engine's curve: one line from the lane's bottom-left corner through every
// step's shape to its bottom-right corner, built here one piece per step so that
// a step's piece changes only with the step and where the previous one ended.
// Within a step, each of its repeats draws the step's shape over an equal part
// of it, and every part begins with a straight line to its first point, so the
// jumps between parts and between steps show as vertical strokes. Flat steps are
// one line at their level whatever their polarity and repeats.
class StepPaths
{
public:
    // The outline and the signs and icons are 2 pixels wide, the length markers 1; both with
    // curved joints and rounded ends.
    static const juce::PathStrokeType& wideStroke();
    static const juce::PathStrokeType& thinStroke();

    // Where the first piece begins: the Level lane's bottom-left corner.
    static float firstPieceStart() noexcept;
    // Step s's piece, from `from` (where the previous piece ended) on its left grid line; the
    // last step's piece also closes down to the lane's bottom right.
    static juce::Path levelPiece(int step, const DrawnStep& drawn, float from, bool last);
    // Where a piece ends: at the lane's bottom for a falling (plus) shape, at its level otherwise.
    static float levelPieceEnd(const DrawnStep& drawn) noexcept;

    // The Polarity lane's sign and the Type lane's icon (the plus form of the shape; nothing for an
    // unknown type), relative to the left edge of the step's cell.
    static juce::Path polaritySign(bool plus);
    static juce::Path typeIcon(StepType type);

    // The marker above a step (the first and the last active one): a small triangle pointing
    // down at the middle of its cell.
    static juce::Path lengthMarker(int step);
};
} // namespace morlane
