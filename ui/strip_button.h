#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// The framed member of the window's buttons (beside the glyph, text and menu
// buttons), for the Standalone's transport strip: one line of text in a thin
// rounded frame, or, with a glyph set, the play triangle or the stop square.
// It fires on mouse-down, as the others do; the owner sets the text, the glyph
// and the colour. Disabled, it is drawn dimmed.
class Morlane_StripButton : public juce::Button
{
public:
    enum class Glyph
    {
        none,
        play,
        stop
    };

    enum ColourIds
    {
        foregroundColourId = 0x2000500, // text, glyph and frame
        pressedColourId = 0x2000501     // the same while held down
    };

    Morlane_StripButton();
    ~Morlane_StripButton() override;

    void setText(const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    void setGlyph(Glyph newGlyph);
    Glyph getGlyph() const noexcept { return glyph; }
    // Text drawn at the left instead of centred (a name that may be long).
    bool leftAligned = false;

protected:
    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::String text;
    Glyph glyph = Glyph::none;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_StripButton)
};
} // namespace morlane
