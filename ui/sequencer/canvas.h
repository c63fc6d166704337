#pragma once

#include "engine/parameter_table.h"
#include "ui/editor_context.h"
#include "ui/parameter_attachment.h"
#include "ui/parameter_listener.h"
#include "ui/sequencer/audio_bars.h"
#include "ui/sequencer/canvas_frame.h"
#include "ui/sequencer/canvas_gestures.h"
#include "ui/sequencer/canvas_ink.h"
#include "ui/sequencer/envelope_line.h"
#include "ui/sequencer/play_band.h"
#include "ui/sequencer/trigger_mark.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace morlane
{
// The step canvas: shows the selected pattern's four lanes, the step numbers
// with the length markers, the rate's group lines and the playing step's
// column, and edits the pattern with the mouse (canvas_gestures.h). Steps past
// the length are drawn dimmed. It keeps no copy of the pattern: every paint and
// every edit goes straight to the instance's sequencer data. Each
// press-drag-release, and each run of wheel notches on one value, is one step
// of the edit history; the right button opens the canvas menu instead of editing.
//
// Over the Level lane it also shows what is heard: the envelope the engine
// applies over a pass of the pattern (envelope_line.h) and, behind the steps,
// the input's and the output's level along the cycle while audio plays
// (audio_bars.h). Both use one gain scale: 1 (the dry level) at the lane's top,
// or, with depth above 100 %, the depth's gain at the top and a line at 1.
//
// What it draws, bottom to top: the Level lane's background, the layers that
// move while a pattern plays under the grid (the play band, the audio), the
// grid, the envelope, the steps' ink (canvas_ink.h), and over everything the
// brief mark of a trigger (trigger_mark.h).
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

    // Shows the pattern "PatternNumber" selects, grouped by "SequencerRateDenom", of the instance
    // the context holds.
    explicit Morlane_Canvas(const EditorContext& context);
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
    // last tick: the whole canvas when the shown pattern, its length, the denominator or what
    // the envelope depends on changed; otherwise what each moving layer asks for (the old and the
    // new play column when the step moved, the slots of the audio whose levels changed, the
    // trigger mark while it fades).
    void setPlayStep(int step);
    // What a move of the play step repaints: both columns, as one area when they are neighbours.
    static juce::RectangleList<int> getPlayMoveArea(int from, int to);

    // Opens the canvas menu (undo and redo, the layers) at a point of the canvas.
    void showMenu(juce::Point<float> position);
    // What choosing an item of the canvas menu does (0: dismissed, nothing).
    void chooseMenuItem(int item);

    // The mark of the last trigger, as the last tick left it.
    const TriggerMark& getTriggerMark() const noexcept { return triggerMark; }

    // The envelope shown and where its points are drawn (canvas coordinates).
    const EnvelopeCurve& getEnvelopeCurve() const noexcept { return envelope.getCurve(); }
    juce::Point<float> curvePointPosition(const EnvelopeCurve::Point& point) const noexcept;

    // Which layers show (the editor keeps them in the preferences); told when the menu changes them.
    bool showEnvelope = true;
    bool showAudio = true;
    std::function<void()> onLayersChanged;
    // The step whose column is lit; setPlayStep moves it.
    int playStep = 0;
    // Called after every mouse edit that changed the pattern (the editor announces it to the host).
    std::function<void()> onPatternEdited;

private:
    int shownPattern() const noexcept;
    CanvasFrame currentFrame() const noexcept;
    void announce(bool edited);

    SequencerData& sequencerData;
    EditHistory& editHistory;
    Morlane_ParameterAttachment patternAttachment;
    Morlane_ParameterAttachment denominatorAttachment;
    float patternNumber = 0.0f;
    float rateDenominator = 0.0f;
    // The parameters' values, as the engine reads them.
    std::array<std::atomic<float>*, kNumParameters> parameterValues{};

    CanvasGestures gestures;
    bool menuPress = false;

    CanvasInk ink;
    PlayBand band;
    AudioBars audio;
    EnvelopeLine envelope;
    TriggerMark triggerMark;
    // What the last tick asked to be shown, to tell what the next one must repaint (none yet).
    CanvasFrame shownFrame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_Canvas)
};
} // namespace morlane
