#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// A small button that strokes one of six line glyphs and nothing else; it
// fires on mouse-down. Glyphs: 0 upper-left corner, 1 lower-right corner,
// 2 chevron left, 3 chevron right, 4 plus, 5 small box.
class Morlane_ShapeButton : public juce::TextButton
{
public:
    enum ColourIds
    {
        foregroundColourId = 0x2000100, // glyph while the button is not held down
        pressedColourId = 0x2000101     // glyph while the button is held down (mouse or key)
    };

    Morlane_ShapeButton();
    ~Morlane_ShapeButton() override;

    // Repaints only when the glyph changes; a number above 5 draws nothing.
    void setShape(int newShape);
    int getShape() const noexcept { return shape; }

    // The glyph's outline in button pixels, for a button of the given size.
    static juce::Path glyphPath(int shape, float width, float height);

protected:
    // Replaces the framework's button look completely; the button's own state
    // handling (click flashes, keyboard presses) stays the framework's.
    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    int shape = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_ShapeButton)
};
} // namespace morlane
