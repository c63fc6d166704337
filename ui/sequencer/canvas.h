#pragma once

#include "engine/audio_peaks.h"
#include "engine/parameter_table.h"
#include "engine/sequencer_data.h"
#include "state/edit_history.h"
#include "ui/parameter_attachment.h"
#include "ui/parameter_listener.h"
#include "ui/sequencer/audio_layer.h"
#include "ui/sequencer/envelope_curve.h"
#include "ui/sequencer/outline_glyphs.h"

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
//
// Over the Level lane it also shows what is heard: the envelope the engine
// applies over a pass of the pattern (a thin line in the primary colour under
// the outline, its steps as long as the swing makes them) and, behind the steps, the input's
// and the output's level along the cycle while audio plays. Both use one
// gain scale: 1 (the dry level) at the lane's top, or, with depth above 100 %,
// the depth's gain at the top and a line at 1.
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
    // last request: the whole canvas when the shown pattern, its length, the denominator or what
    // the envelope depends on changed; otherwise the old and the new play column when the step
    // moved, and the slots of the audio behind the steps whose levels changed.
    void setPlayStep(int step);
    // The column of step s that its play marker and band cover, across the number row and the lanes.
    juce::Rectangle<int> getPlayColumnArea(int step) const;
    // What a move of the play step repaints: both columns, as one area when they are neighbours.
    juce::RectangleList<int> getPlayMoveArea(int from, int to) const;

    // Opens the canvas menu (undo and redo, the layers) at a point of the canvas.
    void showMenu(juce::Point<float> position);
    // What choosing an item of the canvas menu does (0: dismissed, nothing).
    void chooseMenuItem(int item);

    // The envelope shown and where its points are drawn (canvas coordinates).
    const EnvelopeCurve& getEnvelopeCurve() const noexcept { return envelope; }
    juce::Point<float> curvePointPosition(const EnvelopeCurve::Point& point) const noexcept;
    // The audio shown behind the steps, and where a slot of it lies along the grid.
    const AudioLayer& getAudioLayer() const noexcept { return audio; }
    juce::Range<float> slotRange(int slot) const noexcept;
    // The y of a gain on the scale of the envelope and the audio.
    float gainY(float gain) const noexcept;

    // Set by the editor: the patterns shown and edited (nothing is painted or edited while null).
    SequencerData* sequencerData = nullptr;
    // Set by the editor: where every edit is recorded for undo (nothing is recorded while null).
    EditHistory* editHistory = nullptr;
    // Set by the editor: the audio's level along the cycle and the host's tempo (without them
    // no audio is shown and the envelope takes 120 bpm).
    const AudioPeaks* audioPeaks = nullptr;
    const std::atomic<float>* hostTempo = nullptr;
    // Which layers show (the editor keeps them in the preferences); told when the menu changes them.
    bool showEnvelope = true;
    bool showAudio = true;
    std::function<void()> onLayersChanged;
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
    ParameterValues currentValues() const noexcept;
    // Where step s of a pass begins along the grid, and how wide it is, with the swing's long
    // and short steps (0.5: every step a step pitch).
    float swungStepX(int s, double swing) const noexcept;
    float swungStepWidth(int s, double swing) const noexcept;
    void rebuildCurvePaths();
    void paintAudio(juce::Graphics& g, int length, const juce::Rectangle<float>& clip);
    void paintEnvelope(juce::Graphics& g, int length, const juce::Rectangle<float>& clip);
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
        float swing = 0.0f; // where the audio's slots lie
        float depth = 0.0f; // the gain scale
        float length = 0.0f;
        float values[kNumLanes][kMaxSteps] = {};
        bool operator==(const Shown&) const = default;
    };
    Shown shownContent() const noexcept;
    Shown lastShown;

    // The repeat counts' texts laid out once, in the Divisions lane's font.
    std::array<juce::GlyphArrangement, 4> divisionsGlyphs;

    // The parameters' values, as the engine reads them.
    std::array<std::atomic<float>*, kNumParameters> parameterValues{};
    EnvelopeCurve envelope;
    AudioLayer audio;
    // What a step's piece of the Level outline is stroked from: the piece is stroked again only
    // when one of these changed for its step.
    struct PieceKey
    {
        float level = 0.0f;
        bool plus = false;
        int divisions = 0;
        int type = 0;
        float from = 0.0f; // the y where the previous piece ended
        bool last = false; // the last step's piece also closes down to the lane's bottom right
        bool operator==(const PieceKey&) const = default;
    };
    // Strokes the outlines that do not depend on the pattern for a scale (how finely the curves
    // are cut up depends on it), and forgets the pieces stroked for another.
    void prepareOutlines(float scale);
    int levelPieceGlyph(int step, const PieceKey& key);

    // The outlines drawn at every tick, kept rasterised (outline_glyphs.h) for the scale last
    // painted at: each step's piece of the Level outline, the polarity signs and the type icons.
    OutlineGlyphs outlines;
    float outlineScale = 0.0f;
    std::array<PieceKey, kMaxSteps> pieceKeys{};
    std::array<int, kMaxSteps> pieceGlyphs{}; // 0: none yet
    std::array<int, 2> polarityGlyphs{};      // minus, plus
    std::array<int, 6> iconGlyphs{};

    // The envelope per step, in canvas coordinates, and stroked for the scale last painted at.
    std::array<juce::Path, kMaxSteps> curvePaths;
    std::array<juce::Path, kMaxSteps> curveStrokes;
    float curveStrokeScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_Canvas)
};
} // namespace morlane
