/*
 * Turns mouse events on the step canvas into stores of step values and pattern lengths. A press
 * opens an undo step and sets the drag flags, the lane and the value that later drag calls go by;
 * release ends the drag, while a wheel event needs no press before it. Lane edits go through
 * write(), which, like the length stores, gathers changes in one flag that takeEdited() hands back
 * and clears when an event ends. The step under the pointer is tracked alongside.
 */
#include "ui/sequencer/canvas_gestures.h"

#include "engine/sequencer_rules.h"
#include "ui/sequencer/canvas_geometry.h"
#include "ui/sequencer/pattern_commands.h"

#include <cmath>

namespace morlane
{
namespace
{
using G = CanvasGeometry;

// The name of the undo step a press begins.
juce::String stepName(int region, const juce::ModifierKeys& mods)
{
    static const char* const lanes[] = {"Level", "Polarity", "Divisions", "Type"};
    static const char* const allOf[] = {"Levels", "Polarities", "Divisions", "Types"};
    // The number row and points outside every region have negative codes, so this test also keeps
    // them from indexing the name tables.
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

// Tests the whole point rather than x alone because stepAt clamps: a point left of the grid would
// otherwise count as step 0.
int stepIfOver(juce::Point<float> at)
{
    return G::regionAt(at.x, at.y) != G::kNowhere ? G::stepAt(at.x) : -1;
}
} // namespace

void CanvasGestures::write(int pattern, int slot, int step, float value)
{
    edited |= storeStepValue(sequencerData, pattern, slot, step, value);
}

void CanvasGestures::writeAll(int pattern, int slot, float value)
{
    for (int s = 0; s < kMaxSteps; ++s)
        write(pattern, slot, s, value);
}

void CanvasGestures::writeAllRandom(int pattern, int slot)
{
    for (int s = 0; s < kMaxSteps; ++s)
        write(pattern, slot, s, randomLaneValue(slot));
}

bool CanvasGestures::takeEdited() noexcept
{
    const bool was = edited;
    edited = false;
    return was;
}

bool CanvasGestures::press(int pattern, juce::Point<float> at, const juce::ModifierKeys& mods)
{
    pointer = G::inGrid(at.x) ? G::stepAt(at.x) : -1;
    editHistory.beginStep(stepName(G::regionAt(at.x, at.y), mods));
    const EditHistory::Recording recording(&editHistory);

    // This test and the lane tests below are independent, not else branches: at y 40, which the
    // row and the Level lane share, one press sets the length and draws a level, and both drags
    // start.
    if (G::inNumberRow(at.x, at.y))
    {
        lengthDrag = true;
        if (G::inGrid(at.x))
            edited |= storeLength(sequencerData, pattern, static_cast<float>(G::stepAt(at.x) + 1));
    }
    if (G::inGrid(at.x))
    {
        const int s = G::stepAt(at.x);
        if (G::inLane(kLaneLevel, at.y))
            pressLevel(pattern, s, at.y, mods);
        for (int lane = kLanePolarity; lane <= kLaneType; ++lane)
            if (G::inLane(lane, at.y))
                pressSmallLane(pattern, lane, s, mods);
    }
    return takeEdited();
}

void CanvasGestures::pressLevel(int pattern, int step, float y, const juce::ModifierKeys& mods)
{
    laneDrag = true;
    dragLane = kLaneLevel;
    const float v = G::levelFromY(y, mods.isShiftDown());
    write(pattern, kLaneLevel, step, v);
    if (mods.isCtrlDown() && !mods.isAltDown())
        writeAll(pattern, kLaneLevel, v);
    else if (mods.isAltDown() && !mods.isCtrlDown())
        writeAllRandom(pattern, kLaneLevel);
}

void CanvasGestures::pressSmallLane(int pattern, int lane, int step, const juce::ModifierKeys& mods)
{
    // Polarity, divisions and type step through their whole values, wrapping after the highest.
    laneDrag = true;
    dragLane = lane;
    const float current = keepInLane(lane, sequencerData.stepValues[pattern][lane][step].load());
    // In a lane whose maximum is 3, a stored 2 becomes 3, while a stored 3 gives 4 and wraps to 0.
    int next = static_cast<int>(current) + 1;
    if (static_cast<float>(next) > laneMaximum(lane))
        next = 0;
    // Kept so that a drag paints this one value instead of stepping on every cell it crosses.
    dragValue = next;
    write(pattern, lane, step, static_cast<float>(next));
    if (mods.isCtrlDown() && !mods.isAltDown())
        writeAll(pattern, lane, static_cast<float>(next));
    else if (mods.isAltDown() && !mods.isCtrlDown())
        writeAllRandom(pattern, lane);
}

bool CanvasGestures::drag(int pattern, juce::Point<float> at, const juce::ModifierKeys& mods)
{
    const bool inGrid = G::inGrid(at.x);
    if (inGrid)
        pointer = G::stepAt(at.x);
    // Every drag event adds to the step its press began.
    const EditHistory::Recording recording(&editHistory);

    if (lengthDrag && inGrid)
        edited |= storeLength(sequencerData, pattern, static_cast<float>(G::stepAt(at.x) + 1));
    if (!laneDrag || mods.isAltDown())
        return takeEdited();

    const bool ctrl = mods.isCtrlDown();
    if (dragLane == kLaneLevel)
    {
        // Clamped against the Level lane wherever the pointer is.
        const float v = G::levelFromY(at.y, mods.isShiftDown());
        if (inGrid)
            write(pattern, kLaneLevel, G::stepAt(at.x), v);
        // Not tied to inGrid: with Ctrl all steps follow the pointer's height even when it is left
        // or right of the grid.
        if (ctrl)
            writeAll(pattern, kLaneLevel, v);
    }
    else if (!ctrl && dragLane > kLaneLevel && dragLane < kNumLanes && inGrid)
    {
        // The value the press gave is painted along the steps crossed, whichever lane the pointer is over.
        write(pattern, dragLane, G::stepAt(at.x), static_cast<float>(dragValue));
    }
    return takeEdited();
}

void CanvasGestures::release(juce::Point<float> at)
{
    lengthDrag = false;
    laneDrag = false;
    dragLane = -1;
    pointer = stepIfOver(at);
}

bool CanvasGestures::wheel(int pattern, juce::Point<float> at, float delta, const juce::ModifierKeys& mods)
{
    // A NaN or infinite delta would carry through the sum below into the value to store.
    if (!G::inGrid(at.x) || !std::isfinite(delta))
        return false;
    const int s = G::stepAt(at.x);
    const float share = mods.isShiftDown() ? kFineShare : 1.0f;
    for (int lane = kLaneLevel; lane <= kLaneType; ++lane)
    {
        if (!G::inLane(lane, at.y))
            continue;
        // Notches on the same value of the same pattern make one undo step.
        static const char* const names[] = {"Nudge Level", "Nudge Polarity", "Nudge Divisions", "Nudge Type"};
        // The id is distinct for each pattern, lane and step, since lane stays below 4 and s below
        // 32: pattern 1, lane 2, s 5 gives 1 + (4 + 2) * 32 + 5 = 198.
        editHistory.beginStep(names[lane], 1 + (pattern * kNumLanes + lane) * kMaxSteps + s);
        const EditHistory::Recording recording(&editHistory);
        // A delta of 0.1 adds 0.1 to a level, or 0.01 with Shift, and 0.25 or 0.025 to a discrete
        // lane's value.
        const float perNotch = share * (lane == kLaneLevel ? kLevelPerNotch : kDiscretePerNotch);
        const float current = keepInLane(lane, sequencerData.stepValues[pattern][lane][s].load());
        write(pattern, lane, s, current + perNotch * delta);
    }
    return takeEdited();
}

void CanvasGestures::hover(juce::Point<float> at)
{
    pointer = stepIfOver(at);
}

void CanvasGestures::leave()
{
    // A drag can go on outside the canvas, so the last step is kept until release works it out
    // again.
    if (!lengthDrag && !laneDrag)
        pointer = -1;
}
} // namespace morlane
