#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// A button that draws one line of centred text and nothing else; it fires on
// mouse-down, and only where its text is (the text's width and a few pixels
// either side, over the button's height). The owner writes `text` and repaints.
class Morlane_TextButton : public juce::TextButton
{
public:
    enum ColourIds
    {
        foregroundColourId = 0x2000100, // text while the button is not held down
        pressedColourId = 0x2000101     // text while the button is held down (mouse or key)
    };

    Morlane_TextButton();
    ~Morlane_TextButton() override;

    // The line drawn, independent of the framework's button text.
    juce::String text;

    bool hitTest(int x, int y) override;

protected:
    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_TextButton)
};
} // namespace morlane
