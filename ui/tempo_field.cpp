/*
 * Turns drags, clicks, wheel turns, keys and typed text into requests for a tempo. None of them
 * writes the shown value: request limits the number and hands it to onChange, and the display
 * changes only when setValue is called in return. A single click opens the text box through a
 * timer, which a second press cancels. The box closes through commitEditor or hideEditor.
 */
#include "ui/tempo_field.h"

#include "ui/fonts.h"
#include "ui/palette.h"

#include <cmath>

namespace morlane
{
Morlane_TempoField::Morlane_TempoField(double minimumValue, double maximumValue, double defaultTempo)
    : minimum(minimumValue), maximum(maximumValue), defaultValue(defaultTempo), value(defaultTempo)
{
    setWantsKeyboardFocus(true);
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    setTitle("Tempo");

    editor.setInputRestrictions(7, "0123456789.,");
    editor.setJustification(juce::Justification::centred);
    editor.setFont(Fonts::time());
    editor.setColour(juce::TextEditor::backgroundColourId, Colours::black);
    editor.setColour(juce::TextEditor::textColourId, Colours::white);
    editor.setColour(juce::TextEditor::highlightColourId, Colours::grey);
    editor.setColour(juce::TextEditor::outlineColourId, Colours::light);
    editor.setColour(juce::TextEditor::focusedOutlineColourId, Colours::white);
    editor.onReturnKey = [this] { commitEditor(); };
    editor.onEscapeKey = [this] { hideEditor(); };
    editor.onFocusLost = [this] { commitEditor(); };
    addChildComponent(editor);
}

Morlane_TempoField::~Morlane_TempoField() = default;

void Morlane_TempoField::setValue(double newValue)
{
    if (newValue == value)
        return;
    value = newValue;
    repaint();
}

void Morlane_TempoField::request(double newValue)
{
    // Every gesture passes through here, so onChange receives only values within the limits;
    // without an onChange the request is dropped.
    const double limited = juce::jlimit(minimum, maximum, newValue);
    if (onChange != nullptr)
        onChange(limited);
}

void Morlane_TempoField::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(Colours::black);
    g.fillRoundedRectangle(bounds, 3.0f);
    g.setColour(hasKeyboardFocus(false) ? Colours::white.withAlpha(0.6f) : Colours::light);
    g.drawRoundedRectangle(bounds, 3.0f, 1.0f);

    auto area = getLocalBounds().reduced(6, 0);
    g.setFont(Fonts::label());
    g.setColour(Colours::light);
    g.drawText("BPM", area.removeFromRight(24), juce::Justification::centredRight, false);
    area.removeFromRight(5);
    g.setFont(Fonts::time());
    g.setColour(Colours::white);
    g.drawText(juce::String(value, 2), area, juce::Justification::centredRight, false);
}

void Morlane_TempoField::resized()
{
    editor.setBounds(getLocalBounds());
}

void Morlane_TempoField::mouseDown(const juce::MouseEvent& e)
{
    // A second press arrives while the first click's timer is still running; stopping it keeps the
    // text box from opening during a double-click.
    stopTimer();
    valueAtPress = value;
    dragged = false;
    // Stays set until the next press, so a small movement during the double-click cannot drag the
    // tempo away from the default.
    resetByThisPress = e.getNumberOfClicks() >= 2;
    if (resetByThisPress)
        request(defaultValue);
}

void Morlane_TempoField::mouseDrag(const juce::MouseEvent& e)
{
    const int distance = -e.getDistanceFromDragStartY();
    // The three-pixel threshold applies only until the drag has begun; after that, small distances
    // count, so the pointer can return to its start.
    if (resetByThisPress || (!dragged && std::abs(distance) < 3))
        return;
    dragged = true;
    // Both forms count from the value at the press, not from the echoed one, so rounding does not
    // add up. From 120.40, 7 pixels up gives 120 + trunc(3.5) = 123, or 120.47 with Shift.
    if (e.mods.isShiftDown())
        request(valueAtPress + distance * 0.01);
    else
        request(std::round(valueAtPress) + std::trunc(distance / 2.0));
}

void Morlane_TempoField::mouseUp(const juce::MouseEvent& e)
{
    // A plain click opens the text box, once it is clear no second click follows.
    if (!dragged && !resetByThisPress && e.getNumberOfClicks() == 1 && e.mouseWasClicked())
        startTimer(juce::MouseEvent::getDoubleClickTimeout() + 20);
}

void Morlane_TempoField::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The stronger axis wins, and a tie goes to the vertical one.
    const float delta = std::abs(wheel.deltaY) >= std::abs(wheel.deltaX) ? wheel.deltaY : -wheel.deltaX;
    if (delta == 0.0f)
        return;
    const double step = e.mods.isShiftDown() ? 0.1 : 1.0;
    // Only the direction matters, not the size of the movement. A positive delta raises the tempo,
    // unless the system reports reversed scrolling, which flips it back.
    request(value + ((delta > 0.0f) != wheel.isReversed ? step : -step));
}

bool Morlane_TempoField::keyPressed(const juce::KeyPress& key)
{
    const double step = key.getModifiers().isShiftDown() ? 0.1 : 1.0;
    if (key.isKeyCode(juce::KeyPress::upKey))
    {
        request(value + step);
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::downKey))
    {
        request(value - step);
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::returnKey))
    {
        showEditor();
        return true;
    }
    const auto character = key.getTextCharacter();
    if (juce::CharacterFunctions::isDigit(character))
    {
        // The box must open first: showEditor fills in the current value, which would otherwise
        // overwrite the typed digit.
        showEditor();
        editor.setText(juce::String::charToString(character), false);
        return true;
    }
    return false;
}

void Morlane_TempoField::timerCallback()
{
    stopTimer();
    showEditor();
}

void Morlane_TempoField::showEditor()
{
    editor.setText(juce::String(value, 2), false);
    // The box has to be visible before it can take the focus, and selecting everything lets typing
    // replace the old value.
    editor.setVisible(true);
    if (editor.isShowing())
        editor.grabKeyboardFocus();
    editor.selectAll();
}

void Morlane_TempoField::commitEditor()
{
    // Hiding a focused box makes it lose the focus, which calls this again. The check stops a
    // second request after Return, and drops the text after Escape.
    if (!editor.isVisible())
        return;
    const auto text = editor.getText().replaceCharacter(',', '.').trim();
    hideEditor();
    // "120,5" arrives as 120.5. Text without a digit, such as a lone ".", is ignored; it would
    // otherwise read as 0 and be limited to the minimum.
    if (text.isNotEmpty() && text.containsAnyOf("0123456789"))
        request(text.getDoubleValue());
}

void Morlane_TempoField::hideEditor()
{
    editor.setVisible(false);
}
} // namespace morlane
