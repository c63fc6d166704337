/*
 * Joins the pattern data, the mouse gestures and the drawn layers in one component. The timer
 * enters at setPlayStep(), which compares a fresh frame with the last one and invalidates what
 * differs; paint() later reads a frame of its own and draws the layers from it. Mouse events go to
 * the gestures with the pattern shown at that moment, and edits that changed something are passed
 * on through onPatternEdited.
 */
#include "ui/sequencer/canvas.h"

#include "engine/sequencer_rules.h"
#include "ui/palette.h"
#include "ui/sequencer/canvas_geometry.h"
#include "ui/sequencer/canvas_menu.h"
#include "ui/sequencer/canvas_texts.h"

namespace morlane
{
Morlane_Canvas::Morlane_Canvas(const EditorContext& context)
    : sequencerData(context.sequencerData), editHistory(context.editHistory),
      patternAttachment(context.parameters, kParameter_PatternNumber),
      denominatorAttachment(context.parameters, kParameter_SequencerRateD),
      gestures(context.sequencerData, context.editHistory), audio(context.audioPeaks),
      envelope(context.sequencerData, context.hostTempo), triggerMark(context.lastTrigger)
{
    // Kept in the order of kParameterTable, which currentFrame() relies on when it copies by
    // index. An id the state does not know leaves a null pointer here.
    for (size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i] = context.parameters.getRawParameterValue(kParameterTable[i].id);
    setColour(primaryColourId, Colours::grey);
    setColour(primaryDimColourId, Colours::grey);
    setColour(secondaryColourId, Colours::grey);
    setColour(secondaryDimColourId, Colours::grey);
    shownFrame.pattern = -1; // nothing shown yet: the first tick repaints everything
    patternAttachment.setListener(this);
    denominatorAttachment.setListener(this);
}

Morlane_Canvas::~Morlane_Canvas()
{
    // Detached first, so that no parameter change reaches a canvas whose members are being
    // destroyed.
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
        // Kept as the raw value; shownPattern() and CanvasFrame::read() turn it into an index.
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
    // The same conversion as in CanvasFrame::read(), so edits land in the pattern that is drawn.
    return patternIndexFor(patternNumber);
}

CanvasFrame Morlane_Canvas::currentFrame() const noexcept
{
    // Starts from the defaults, so a parameter without a value pointer still has a usable value.
    ParameterValues values = defaultParameterValues();
    for (size_t i = 0; i < values.size(); ++i)
        if (parameterValues[i] != nullptr)
            values[i] = parameterValues[i]->load();
    auto frame = CanvasFrame::read(sequencerData, patternNumber, rateDenominator, values, playStep);
    frame.primary = findColour(primaryColourId);
    frame.primaryDim = findColour(primaryDimColourId);
    frame.secondary = findColour(secondaryColourId);
    return frame;
}

juce::RectangleList<int> Morlane_Canvas::getPlayMoveArea(int from, int to)
{
    return CanvasGeometry::playMoveArea(from, to);
}

juce::Point<float> Morlane_Canvas::curvePointPosition(const EnvelopeCurve::Point& point) const noexcept
{
    return envelope.pointPosition(point);
}

void Morlane_Canvas::setPlayStep(int step)
{
    auto shown = shownFrame;
    // paint() lights the public playStep, which may have been set since the last tick, so the
    // column to clear is taken from there and not from the stored frame.
    shown.playStep = playStep;
    auto next = currentFrame();
    next.playStep = step;

    juce::RectangleList<int> dirty;
    bool everything = !next.showsSameAs(shown);
    // The |= runs tick() even when a whole repaint is already due; with a short-circuiting || the
    // layer would miss this update of its own state.
    everything |= band.tick(shown, next, dirty);
    // A hidden layer is not ticked, so its state stands still until it shows again.
    if (showAudio)
        everything |= audio.tick(shown, next, dirty);
    if (showEnvelope)
        everything |= envelope.tick(shown, next, dirty);
    everything |= triggerMark.tick(shown, next, dirty);

    // Both are stored before the repaint requests, so the paint that follows lights the new step
    // and the next tick compares with this one.
    shownFrame = next;
    playStep = step;
    if (everything)
        repaint();
    else
        for (const auto& area : dirty)
            repaint(area);
}

void Morlane_Canvas::paint(juce::Graphics& g)
{
    // One frame serves all layers, so they agree even if a parameter changes during the paint.
    const auto frame = currentFrame();
    // Every layer skips what lies outside the area being repainted (a tick often repaints only
    // two columns).
    const auto clip = g.getClipBounds().toFloat();
    ink.paintGround(g, clip, PlayBand::bandArea(frame));
    band.paint(g, frame, clip);
    if (showAudio)
        audio.paint(g, frame, clip);
    ink.paintGrid(g, frame, clip);
    if (showEnvelope)
        envelope.paint(g, frame, clip);
    ink.paintSteps(g, frame, getLocalBounds());
    triggerMark.paint(g, frame, clip);
}

//==============================================================================
void Morlane_Canvas::announce(bool edited)
{
    if (edited && onPatternEdited)
        onPatternEdited();
}

void Morlane_Canvas::mouseDown(const juce::MouseEvent& event)
{
    // Remembered until the release, so moving with the right button held does not edit.
    menuPress = event.mods.isRightButtonDown();
    if (menuPress)
        showMenu(event.position);
    else
        announce(gestures.press(shownPattern(), event.position, event.mods));
}

void Morlane_Canvas::mouseDrag(const juce::MouseEvent& event)
{
    if (!menuPress)
        announce(gestures.drag(shownPattern(), event.position, event.mods));
}

void Morlane_Canvas::mouseUp(const juce::MouseEvent& event)
{
    menuPress = false;
    // Also reached after a menu press, when no press() came before it.
    gestures.release(event.position);
}

void Morlane_Canvas::mouseMove(const juce::MouseEvent& event)
{
    gestures.hover(event.position);
}

void Morlane_Canvas::mouseExit(const juce::MouseEvent&)
{
    gestures.leave();
}

void Morlane_Canvas::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Scrolling up raises the value with an ordinary wheel.
    const float delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    // A reversed wheel that reports -0.5 arrives here as 0.5.
    announce(gestures.wheel(shownPattern(), event.position, delta, event.mods));
}

juce::String Morlane_Canvas::getReadout() const
{
    return CanvasTexts::readout(sequencerData, shownPattern(), gestures.pointerStep(), gestures.draggingLength());
}

juce::String Morlane_Canvas::getTooltip()
{
    // The tooltip interface hands over no position, so the pointer's present one is asked for.
    return getTooltipAt(getMouseXYRelative().toFloat());
}

juce::String Morlane_Canvas::getTooltipAt(juce::Point<float> position) const
{
    return CanvasTexts::tooltipAt(sequencerData, shownPattern(), position);
}

//==============================================================================
void Morlane_Canvas::chooseMenuItem(int item)
{
    if (item == showEnvelopeMenuItem || item == showAudioMenuItem)
    {
        (item == showEnvelopeMenuItem ? showEnvelope : showAudio) ^= true;
        // The flag is already flipped, so the listener reads the new state.
        if (onLayersChanged)
            onLayersChanged();
        // Frames do not hold the layer flags, so no tick would notice this change by comparing
        // them.
        repaint();
        return;
    }
    // Other items go on from here, including the 0 of a dismissed menu.
    runCanvasMenuItem(item, &editHistory);
}

void Morlane_Canvas::showMenu(juce::Point<float> position)
{
    auto menu = createCanvasMenu(&editHistory, showEnvelope, showAudio);
    menu.setLookAndFeel(&getLookAndFeel());
    // A one-pixel target in screen coordinates makes the menu open at the pointer.
    const auto target = localAreaToGlobal(juce::Rectangle<int>(1, 1) + position.roundToInt());
    // With a parent component the menu opens inside it and not as a desktop window of its own.
    auto options = juce::PopupMenu::Options().withTargetScreenArea(target).withParentComponent(getParentComponent());
    menu.showMenuAsync(options,
                       [safe = juce::Component::SafePointer<Morlane_Canvas>(this)](int item)
                       {
                           // The menu answers later, when the canvas may be gone; the safe pointer
                           // is null then.
                           if (safe != nullptr)
                               safe->chooseMenuItem(item);
                       });
}
} // namespace morlane
