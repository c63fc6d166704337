/*
 * Edits a ratio whose halves are two host parameters, the numerator on the left and the
 * denominator on the right. The horizontal position of a press or wheel move picks the half. The
 * control works on normalised values from 0 to 1, while the texts come from the parameters through
 * parameterChanged. A press opens a gesture that drags write into and the release ends;
 * pressedPart records which half is open, so it must change together with that gesture.
 */
#include "ui/ratio_selector.h"

#include "engine/parameter_table.h"
#include "ui/control_texts.h"
#include "ui/fonts.h"
#include "ui/palette.h"

namespace morlane
{
namespace
{
// In normalised units per pixel: 500 pixels cover the whole range.
constexpr float kDragStepPerPixel = 0.002f;
constexpr float kWheelFactor = 0.25f;
constexpr float kFineWheelFactor = 0.025f;
} // namespace

juce::String Morlane_RatioSelector::getTooltip()
{
    // Reads the numbers back from the displayed texts; getIntValue gives 0 for a text that is
    // still empty.
    return ratioTooltip(numeratorText.getIntValue(), denominatorText.getIntValue());
}

Morlane_RatioSelector::Morlane_RatioSelector(juce::AudioProcessorValueTreeState& state)
    : numeratorAttachment(state, kParameter_SequencerRateN), denominatorAttachment(state, kParameter_SequencerRateD)
{
    setColour(backgroundColourId, Colours::grey);
    setColour(foregroundColourId, Colours::white);
    numeratorAttachment.setListener(this);
    denominatorAttachment.setListener(this);
}

Morlane_RatioSelector::~Morlane_RatioSelector()
{
    endPressGesture();
}

Morlane_RatioSelector::Part Morlane_RatioSelector::partAt(float x) const
{
    // The exact middle belongs to the denominator: at width 100, x 49 is the numerator and x 50
    // the denominator.
    return getWidth() * 0.5 > static_cast<double>(x) ? numerator : denominator;
}

Morlane_ParameterAttachment& Morlane_RatioSelector::attachmentFor(Part part)
{
    return part == numerator ? numeratorAttachment : denominatorAttachment;
}

float& Morlane_RatioSelector::valueFor(Part part)
{
    return part == numerator ? numeratorValue : denominatorValue;
}

void Morlane_RatioSelector::endPressGesture()
{
    // Does nothing when no half is open, so the press, the release and the destructor can all call
    // it unconditionally.
    if (pressedPart != none)
        attachmentFor(pressedPart).endGesture();
    pressedPart = none;
}

void Morlane_RatioSelector::mouseDown(const juce::MouseEvent& e)
{
    // A new press that arrives before the last release closes the earlier edit first, so begins
    // and ends stay paired.
    endPressGesture();
    referenceY = e.position.y;

    if (e.getNumberOfClicks() > 1 || e.mods.isAltDown())
    {
        // A reset is one complete edit of both halves: the host sees each
        // default written inside its own begin and end.
        resetPending = true;
        numeratorAttachment.beginGesture();
        denominatorAttachment.beginGesture();
        for (auto* side : {&numeratorAttachment, &denominatorAttachment})
            if (auto* parameter = side->getParameter())
                side->setNormalisedValue(parameter->getDefaultValue());
        numeratorAttachment.endGesture();
        denominatorAttachment.endGesture();
        return;
    }

    activePart = partAt(e.position.x);
    pressedPart = activePart;
    attachmentFor(pressedPart).beginGesture();
}

void Morlane_RatioSelector::mouseDrag(const juce::MouseEvent& e)
{
    if (resetPending)
        return;

    // y grows downwards, so moving up gives a positive dy. The distance is taken from the last
    // event, not from the press, so turning back after overshooting a limit takes effect at once.
    const auto dy = referenceY - e.position.y;
    referenceY = e.position.y;
    // The drag edits the half its press opened the edit for.
    if (pressedPart == none || attachmentFor(pressedPart).getParameter() == nullptr)
        return;

    auto& value = valueFor(pressedPart);
    // From 0.5, a move of 25 pixels up adds 0.05 and gives 0.55. If the parameter has steps and
    // the move is too small to reach the next one, nothing is written and the movement adds up
    // here until it does.
    value = juce::jlimit(0.0f, 1.0f, value + dy * kDragStepPerPixel);
    repaint();
    attachmentFor(pressedPart).setNormalisedValue(value);
}

void Morlane_RatioSelector::mouseUp(const juce::MouseEvent&)
{
    // After a reset press nothing is open, so nothing is ended.
    resetPending = false;
    endPressGesture();
}

void Morlane_RatioSelector::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A sideways-only scroll is no edit: it would show the host an empty one.
    if (wheel.deltaY == 0.0f)
        return;

    const auto part = partAt(e.position.x);
    activePart = part;
    auto& side = attachmentFor(part);
    if (side.getParameter() == nullptr)
        return;

    // The sign is turned twice, here and in the subtraction below, so an ordinary positive deltaY
    // raises the value. With deltaY 0.2, 0.5 becomes 0.55, or 0.505 with Shift; a reversed wheel
    // gives 0.45 and 0.495.
    const auto delta =
        (wheel.isReversed ? wheel.deltaY : -wheel.deltaY) * (e.mods.isShiftDown() ? kFineWheelFactor : kWheelFactor);
    auto& value = valueFor(part);
    value = juce::jlimit(0.0f, 1.0f, value - delta);
    repaint();

    // Its own edit, unless a press already holds this half's edit open.
    const auto ownGesture = pressedPart != part;
    if (ownGesture)
        side.beginGesture();
    side.setNormalisedValue(value);
    if (ownGesture)
        side.endGesture();
}

void Morlane_RatioSelector::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    g.setColour(findColour(foregroundColourId));
    // Affects only the background; the opacity must return to 1 before the dots and texts, which
    // use the same colour.
    g.setOpacity(0.125f);
    g.fillRoundedRectangle(0.0f, 2.0f, w, h - 4.0f, 6.0f);

    g.setOpacity(1.0f);
    // Two small dots, one above the other, form the colon between the numbers.
    g.fillRoundedRectangle(w * 0.5f - 1.0f, h * 0.5f - 3.0f, 2.0f, 2.0f, 1.0f);
    g.fillRoundedRectangle(w * 0.5f - 1.0f, h * 0.5f + 1.0f, 2.0f, 2.0f, 1.0f);

    g.setFont(Fonts::time());
    // Each text is centred in a full-width rectangle moved by a quarter: at width 80 the shift is
    // 20, so the centres lie at 20 and 60.
    const auto quarter = static_cast<float>(static_cast<int>(0.25 * getWidth()));
    g.drawText(numeratorText, juce::Rectangle<float>(-quarter, -1.0f, w, h), juce::Justification::centred, true);
    g.drawText(denominatorText, juce::Rectangle<float>(quarter, -1.0f, w, h), juce::Justification::centred, true);
}

void Morlane_RatioSelector::parameterChanged(juce::RangedAudioParameter* parameter, float plainValue)
{
    const auto id = parameter->getParameterID();
    // Drag and wheel add to normalised values and getText expects one, so the plain value is
    // converted once for both uses.
    const auto normalised = juce::jlimit(0.0f, 1.0f, parameter->convertTo0to1(plainValue));
    if (id == numeratorAttachment.getParameterID())
    {
        numeratorValue = normalised;
        repaint();
        numeratorText = parameter->getText(normalised, 100);
    }
    if (id == denominatorAttachment.getParameterID())
    {
        denominatorValue = normalised;
        repaint();
        denominatorText = parameter->getText(normalised, 100);
    }
}
} // namespace morlane
