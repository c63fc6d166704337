/*
 * Shows one stroked glyph as the whole button. setShape stores the glyph number and requests a
 * repaint, and paintButton then has glyphPath build the outline for the current size and strokes
 * it in the colour for the current down state.
 */
#include "ui/shape_button.h"

namespace morlane
{
Morlane_ShapeButton::Morlane_ShapeButton() : juce::TextButton("Shape")
{
    setTriggeredOnMouseDown(true);
    setColour(foregroundColourId, juce::Colours::white);
    setColour(pressedColourId, juce::Colours::grey);
}

Morlane_ShapeButton::~Morlane_ShapeButton() = default;

void Morlane_ShapeButton::setShape(int newShape)
{
    if (newShape == shape)
        return;
    shape = newShape;
    repaint();
}

// Glyphs 0 and 1 take their size from the button: at 20 by 20, glyph 0 runs from (7, 12) up to (7,
// 7) and right to (12, 7). The others use fixed coordinates and ignore w and h.
juce::Path Morlane_ShapeButton::glyphPath(int glyph, float w, float h)
{
    juce::Path path;
    switch (glyph)
    {
    case 0:
        path.startNewSubPath(7.0f, h - 8.0f);
        path.lineTo(7.0f, 7.0f);
        path.lineTo(w - 8.0f, 7.0f);
        break;
    case 1:
        path.startNewSubPath(8.0f, h - 7.0f);
        path.lineTo(w - 7.0f, h - 7.0f);
        path.lineTo(w - 7.0f, 8.0f);
        break;
    case 2:
        path.startNewSubPath(12.0f, 6.0f);
        path.lineTo(8.0f, 10.0f);
        path.lineTo(12.0f, 14.0f);
        break;
    case 3:
        path.startNewSubPath(8.0f, 6.0f);
        path.lineTo(12.0f, 10.0f);
        path.lineTo(8.0f, 14.0f);
        break;
    case 4:
        path.startNewSubPath(8.0f, 6.0f);
        path.lineTo(8.0f, 14.0f);
        path.startNewSubPath(4.0f, 10.0f);
        path.lineTo(12.0f, 10.0f);
        break;
    case 5:
        path.addRoundedRectangle(5.0f, 6.0f, 10.0f, 8.0f, 1.5f);
        break;
    // Negative numbers also end here, leaving the path empty.
    default:
        break;
    }
    return path;
}

void Morlane_ShapeButton::paintButton(juce::Graphics& g, bool, bool)
{
    g.setColour(findColour(isDown() ? pressedColourId : foregroundColourId));
    g.strokePath(glyphPath(shape, static_cast<float>(getWidth()), static_cast<float>(getHeight())),
                 juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace morlane
