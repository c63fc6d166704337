#pragma once

#include "ui/sequencer/canvas_frame.h"
#include "ui/sequencer/drawn_step.h"
#include "ui/sequencer/ink_picture.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace morlane
{
// What of the canvas does not move while a pattern plays: the Level lane's
// background, the grid, and the steps' ink (the length markers, the step
// numbers, the lane labels, the Level outline, the polarity signs, the repeat
// counts and the type icons). Steps at or past the pattern's length are drawn
// at a share of the lane colour; every lane shows all 32 steps.
//
// The steps' ink is kept as a picture at the window's scale (ink_picture.h),
// rendered again only in the columns of the steps whose ink changed, so that a
// paint copies it into place. The outline's pieces, the signs and the icons are
// kept stroked for that scale, each piece stroked again only when its step or
// the end of the previous one changed. Message thread only.
class CanvasInk
{
public:
    // Steps at or past the pattern's length are drawn at this share of the lane colour.
    static constexpr float kInactiveOpacity = 0.3f;

    // Under every other layer; an opaque layer over it (the play band) may be left out.
    void paintGround(juce::Graphics& g, const juce::Rectangle<float>& clip,
                     const juce::Rectangle<float>& leftOut = {}) const;
    // A line between every two steps, stronger ones grouping them by the rate's denominator; over
    // the band and the audio, under the envelope.
    void paintGrid(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip) const;
    // The steps' ink, over every other layer, in a canvas of `bounds`.
    void paintSteps(juce::Graphics& g, const CanvasFrame& frame, juce::Rectangle<int> bounds);

private:
    // Everything a step's column of the picture shows. Where the previous step's piece of the
    // outline ends does not count: the next piece's jump from there lies on the grid line the two
    // columns share, which the previous column's area takes in.
    struct ColumnKey
    {
        DrawnStep drawn;
        bool active = false;    // inside the pattern's length
        bool lengthEnd = false; // the last active step, under the end marker
        bool operator==(const ColumnKey&) const = default;
    };

    // What a step's piece of the Level outline is stroked from.
    struct PieceKey
    {
        DrawnStep drawn;
        float from = 0.0f; // the y where the previous piece ended
        bool last = false; // the last step's piece also closes down to the lane's bottom right
        bool operator==(const PieceKey&) const = default;
    };

    void prepare(float scale);
    // What of the picture must be rendered again to show the frame (all of it when `whole`).
    juce::RectangleList<float> staleAreas(const CanvasFrame& frame, bool whole, juce::Rectangle<int> bounds);
    void paintInk(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip);
    const juce::Path& pieceStroke(int step, const PieceKey& key);
    void paintNumbers(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip) const;
    void paintLabels(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip) const;
    void paintOutline(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip);
    void paintSmallLanes(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip);

    InkPicture picture;
    std::array<ColumnKey, kMaxSteps> columnKeys{};
    juce::Colour pictureColour;

    float strokeScale = 0.0f;
    std::array<PieceKey, kMaxSteps> pieceKeys{};
    std::array<bool, kMaxSteps> pieceStroked{};
    std::array<juce::Path, kMaxSteps> pieceStrokes;
    std::array<juce::Path, 2> signStrokes;            // minus, plus; relative to the cell
    std::array<juce::Path, 6> iconStrokes;            // one per step type; relative to the cell
    juce::Path markerStroke;                          // above step 1
    std::array<juce::GlyphArrangement, 4> countTexts; // 1× to 4×, laid out in a cell
};
} // namespace morlane
