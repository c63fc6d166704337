/*
 * Turns presses, drags and wheel steps into normalised parameter edits and paints the thumb from
 * value, which parameterChanged refreshes. Plain moves go through valueAt straight to the
 * attachment, while Shift drags and wheel steps adjust value first and then send it. gestureOpen
 * keeps one host edit open from mouseDown to mouseUp.
 */
#include "ui/slider.h"

#include "ui/control_texts.h"
#include "ui/palette.h"

namespace morlane
{
namespace
{
constexpr float kFineStepPerPixel = 0.000125f;
constexpr float kWheelFactor = 0.25f;
constexpr float kFineWheelFactor = 0.025f;
} // namespace

Morlane_Slider::Morlane_Slider(juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
    : attachment(state, parameterID)
{
    setColour(backgroundColourId, Colours::black);
    setColour(foregroundColourId, Colours::white);
    attachment.setListener(this);
}

Morlane_Slider::~Morlane_Slider()
{
    // A window closed in the middle of a drag must not leave the host's edit open.
    if (gestureOpen)
        attachment.endGesture();
}

juce::String Morlane_Slider::getTooltip()
{
    auto* parameter = attachment.getParameter();
    if (parameter == nullptr)
        return {};
    // The row number becomes the ParameterIndex, so the table must keep that enum's order.
    for (size_t i = 0; i < kParameterTable.size(); ++i)
        if (parameter->getParameterID() == kParameterTable[i].id)
            return parameterTooltip(static_cast<ParameterIndex>(i), parameter->getText(parameter->getValue(), 100));
    return {};
}

float Morlane_Slider::valueAt(float x) const
{
    const auto half = thumbWidth * 0.5f;
    const auto span = std::max(static_cast<float>(getWidth()) - half, half) - half;
    // Not clamped: the parameter clamps to its range.
    return span > 0.0f ? (x - half) / span : 0.0f;
}

void Morlane_Slider::mouseDown(const juce::MouseEvent& e)
{
    if (!isLive())
        return;

    referenceX = e.position.x;
    if (!gestureOpen)
    {
        attachment.beginGesture();
        gestureOpen = true;
    }

    if (e.getNumberOfClicks() > 1 || e.mods.isAltDown())
    {
        // Makes mouseDrag and mouseUp leave the default in place until the button is released.
        resetPending = true;
        attachment.setNormalisedValue(attachment.getParameter()->getDefaultValue());
    }
    else if (!e.mods.isShiftDown())
    {
        attachment.setNormalisedValue(valueAt(e.position.x));
    }
}

void Morlane_Slider::mouseDrag(const juce::MouseEvent& e)
{
    if (!isLive() || resetPending)
        return;

    if (e.mods.isShiftDown())
    {
        // Moves relative to the last reference, whatever the slider's width: 80 pixels to the
        // right add 0.01.
        value = juce::jlimit(0.0f, 1.0f, value - (referenceX - e.position.x) * kFineStepPerPixel);
        referenceX = e.position.x;
        repaint();
        attachment.setNormalisedValue(value);
    }
    else
    {
        attachment.setNormalisedValue(valueAt(e.position.x));
    }
}

void Morlane_Slider::mouseUp(const juce::MouseEvent& e)
{
    if (!isLive())
        return;

    // A reset or a Shift release must not jump to the mouse position.
    if (!resetPending && !e.mods.isShiftDown())
        attachment.setNormalisedValue(valueAt(e.position.x));

    resetPending = false;
    if (gestureOpen)
    {
        gestureOpen = false;
        attachment.endGesture();
    }
}

void Morlane_Slider::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A sideways-only scroll is no edit: it would show the host an empty one.
    if (!isLive() || wheel.deltaY == 0.0f)
        return;

    // Unless reversed, a positive deltaY raises the value: 0.2 adds 0.05, or 0.005 with Shift.
    const auto delta = wheel.isReversed ? wheel.deltaY : -wheel.deltaY;
    const auto factor = e.mods.isShiftDown() ? kFineWheelFactor : kWheelFactor;
    value = juce::jlimit(0.0f, 1.0f, value - factor * delta);
    repaint();

    // Each wheel event is its own edit, unless it comes while a press holds one open.
    const auto ownGesture = !gestureOpen;
    if (ownGesture)
        attachment.beginGesture();
    attachment.setNormalisedValue(value);
    if (ownGesture)
        attachment.endGesture();
}

void Morlane_Slider::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto half = thumbWidth * 0.5f;
    // Must match the span in valueAt, or the thumb would not sit centred under the mouse.
    const auto span = std::max(w - half, half) - half;

    g.setColour(findColour(backgroundColourId));
    g.fillRoundedRectangle(0.0f, 9.0f, w, h - 18.0f, (h - 18.0f) * 0.5f);

    g.setColour(findColour(foregroundColourId));
    g.fillRoundedRectangle(value * span, 6.0f, thumbWidth, h - 12.0f, 4.0f);

    if (showsCentreMark)
        g.fillRoundedRectangle(static_cast<float>(getWidth() * 0.5), static_cast<float>(getHeight() * 0.5 - 1.0), 2.0f,
                               2.0f, 1.0f);
}

void Morlane_Slider::parameterChanged(juce::RangedAudioParameter* parameter, float plainValue)
{
    // plainValue is in the parameter's own units: on a linear 0 to 200 range, 50 becomes 0.25.
    value = juce::jlimit(0.0f, 1.0f, parameter->convertTo0to1(plainValue));
    repaint();
}
} // namespace morlane
