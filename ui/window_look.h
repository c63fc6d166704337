#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace morlane
{
// The framework's own drawing in the window (tooltips, pop-up menus, alerts)
// in the window's palette and typeface. Tooltips are kept on the screen as
// well as in their window, and an alert's icon is drawn whole inside the alert.
class Morlane_WindowLook : public juce::LookAndFeel_V4
{
public:
    Morlane_WindowLook();

    // The component whose tooltip window this look places; the tips stay in
    // the part of it that lies in the user area of its display.
    juce::Component* tooltipParent = nullptr;
    // What to add to the framework's screen positions of that component to
    // get the real ones (see ScreenPlacement); none when unset.
    std::function<juce::Point<int>()> screenCorrection;

    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> position,
                                          juce::Rectangle<int> parentArea) override;
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                      juce::TextLayout& textLayout) override;

    // The part of an area of the component that lies in the user area of the
    // display it is on, in the component's coordinates (the whole area when
    // the component is not on the screen or lies wholly off it).
    static juce::Rectangle<int> onScreenPart(const juce::Component& component, juce::Rectangle<int> area,
                                             juce::Point<int> correction = {});
};
} // namespace morlane
