#pragma once

#include "engine/sequencer_data.h"
#include "state/edit_history.h"
#include "ui/parameter_attachment.h"
#include "ui/parameter_listener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace morlane
{
// The step canvas: shows the selected pattern's four lanes, the step numbers
// with the length markers, the rate's group lines and the playing step's
// column, and edits the pattern with the mouse. Steps past the length are
// drawn dimmed. It keeps no copy of the pattern: every paint and every edit
// goes straight to the processor's sequencer data. Each press-drag-release,
// and each run of wheel notches on one value, is one step of the edit
// history; the right button opens the canvas menu instead of editing.
class Morlane_Canvas : public juce::Component, public Morlane_ParameterListener, public juce::TooltipClient
{
public:
    enum ColourIds
    {
        primaryColourId = 0x2000400,
        primaryDimColourId = 0x2000401,
        secondaryColourId = 0x2000402,
        secondaryDimColourId = 0x2000403
    };

    Morlane_Canvas(juce::AudioProcessorValueTreeState& state, const juce::String& patternParameterID,
                   const juce::String& denominatorParameterID);
    ~Morlane_Canvas() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    void parameterChanged(juce::RangedAudioParameter* parameter, float value) override;

    // What the lane or row under the pointer does, with its value at the step there.
    juce::String getTooltip() override;
    juce::String getTooltipAt(juce::Point<float> position) const;

    // The values of the step under the pointer in words (while drawing too), or the
    // length while it is dragged; empty while the pointer is elsewhere.
    juce::String getReadout() const;

    // For the editor's timer: takes the engine's play step and repaints what changed since the
    // last request: the whole canvas when the shown pattern, its length or the denominator
    // changed, otherwise only the old and the new play column, and nothing when neither moved.
    void setPlayStep(int step);
    // The column of step s that its play marker and band cover, across the number row and the lanes.
    juce::Rectangle<int> getPlayColumnArea(int step) const;
    // What a move of the play step repaints: both columns, as one area when they are neighbours.
    juce::RectangleList<int> getPlayMoveArea(int from, int to) const;

    // Opens the canvas menu (undo and redo) at a point of the canvas.
    void showMenu(juce::Point<float> position);

    // Set by the editor: the patterns shown and edited (nothing is painted or edited while null).
    SequencerData* sequencerData = nullptr;
    // Set by the editor: where every edit is recorded for undo (nothing is recorded while null).
    EditHistory* editHistory = nullptr;
    // Set by the editor's timer from the processor's play position.
    int playStep = 0;
    // Called after every mouse edit that changed the pattern (the editor announces it to the host).
    std::function<void()> onPatternEdited;

private:
    int shownPattern() const noexcept;
    float levelFromY(float y, bool snap) const noexcept;
    int stepAt(float x) const noexcept;
    bool inGrid(float x) const noexcept;
    bool inNumberRow(float x, float y) const noexcept;
    bool inLane(int lane, float y) const noexcept;
    // The lane whose rows hold y (-1: the step-number row; -2: neither).
    int regionAt(float x, float y) const noexcept;
    juce::String stepName(int region, const juce::ModifierKeys& mods) const;
    void write(int slot, int step, float value);
    void writeAll(int slot, float value);
    void writeAllRandom(int slot);
    void writeLength(int step);
    void announceEdit();

    Morlane_ParameterAttachment patternAttachment;
    Morlane_ParameterAttachment denominatorAttachment;
    float patternNumber = 0.0f;
    float rateDenominator = 0.0f;

    const float laneHeight[kNumLaneSlots] = {140.0f, 16.0f, 16.0f, 16.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const float laneOffset[kNumLaneSlots] = {0.0f, 152.0f, 178.0f, 204.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const float gridX = 84.0f;
    const float gridY = 44.0f;
    const float stepWidth = 22.0f;
    const float stepPitch = 24.0f;

    bool lengthDrag = false;
    bool laneDrag = false;
    int dragLane = -1;
    int dragValue = -1;
    bool edited = false;
    bool menuPress = false;
    // Where the pointer is over the grid (readout), -1 when elsewhere.
    int pointerStep = -1;

    // What the last full repaint was asked to show, to tell whether the next tick needs one.
    struct Shown
    {
        int pattern = -1;
        float denominator = 0.0f;
        float length = 0.0f;
        float values[kNumLanes][kMaxSteps] = {};
        bool operator==(const Shown&) const = default;
    };
    Shown shownContent() const noexcept;
    Shown lastShown;

    // The repeat counts' texts laid out once, in the Divisions lane's font.
    std::array<juce::GlyphArrangement, 4> divisionsGlyphs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_Canvas)
};
} // namespace morlane
