#pragma once

#include "engine/sequencer_data.h"
#include "state/edit_history.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// The canvas's editing with the mouse, on the shown pattern of the sequencer
// data. A press in the step-number row sets the length (and drags it); a press
// in the Level lane draws levels (Shift snaps to twelfths, Ctrl sets all 32
// steps, Alt gives every step a random level); a press in a small lane steps
// its value on (wrapping after the highest) and drags paint that value across
// steps, whatever lane the pointer crosses; Ctrl applies it to all steps, Alt
// randomises the lane (both together change only the step pressed). Dragging
// with Alt held edits no lane; a length drag still works. The wheel nudges the
// value under the pointer, a notch with Shift ten times more finely. Every value
// is one atomic store; each press-drag-release, and each run of notches on one
// value, is one step of the edit history. Message thread only.
class CanvasGestures
{
public:
    // What one notch (a wheel's delta of 1) moves a level by, and a discrete lane's value;
    // with Shift a tenth of it.
    static constexpr float kLevelPerNotch = 1.0f;
    static constexpr float kDiscretePerNotch = 2.5f;
    static constexpr float kFineShare = 0.1f;

    CanvasGestures(SequencerData& data, EditHistory& history) : sequencerData(data), editHistory(history) {}

    // A press, a drag and a release of the button at a point (canvas coordinates), on pattern
    // `pattern`. Each returns true when it changed the pattern.
    bool press(int pattern, juce::Point<float> at, const juce::ModifierKeys& mods);
    bool drag(int pattern, juce::Point<float> at, const juce::ModifierKeys& mods);
    void release(juce::Point<float> at);
    // A wheel's vertical delta over a point, positive raising the value (an ordinary wheel
    // scrolled up, or a reversed one scrolled down).
    bool wheel(int pattern, juce::Point<float> at, float delta, const juce::ModifierKeys& mods);
    // The pointer moved without a button, or left the canvas.
    void hover(juce::Point<float> at);
    void leave();

    // The step under the pointer (also while drawing), -1 while it is elsewhere; whether the
    // length is being dragged.
    int pointerStep() const noexcept { return pointer; }
    bool draggingLength() const noexcept { return lengthDrag; }

private:
    void write(int pattern, int slot, int step, float value);
    void writeAll(int pattern, int slot, float value);
    void writeAllRandom(int pattern, int slot);
    void pressLevel(int pattern, int step, float y, const juce::ModifierKeys& mods);
    void pressSmallLane(int pattern, int lane, int step, const juce::ModifierKeys& mods);
    bool takeEdited() noexcept;

    SequencerData& sequencerData;
    EditHistory& editHistory;
    bool lengthDrag = false;
    bool laneDrag = false;
    int dragLane = -1;
    int dragValue = -1;
    bool edited = false;
    int pointer = -1;
};
} // namespace morlane
