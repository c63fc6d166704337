#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// The sequence menu's toggle: three dots when closed, a cross when open. Any
// press toggles it; the window reads `menuOpen` on its timer.
class Morlane_MenuButton : public juce::Component, public juce::TooltipClient
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2000800, // kept for the menu's family; not drawn
        foregroundColourId = 0x2000801  // the glyph
    };

    Morlane_MenuButton();
    ~Morlane_MenuButton() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    juce::String getTooltip() override;

    bool isMenuOpen() const noexcept { return menuOpen; }

    bool menuOpen = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_MenuButton)
};
} // namespace morlane
