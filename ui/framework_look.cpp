/*
 * Gives JUCE's own tooltips and popup menus the window's typeface and colours by filling in a look
 * that the caller owns.
 */
#include "ui/framework_look.h"

#include "ui/fonts.h"
#include "ui/palette.h"

namespace morlane
{
void useWindowLook(juce::LookAndFeel_V4& look)
{
    // Default sans-serif text drawn through this look uses the embedded book face, which is loaded
    // on first use.
    look.setDefaultSansSerifTypeface(Fonts::DINosaurBook().getTypefacePtr());

    look.setColour(juce::TooltipWindow::backgroundColourId, Colours::black);
    look.setColour(juce::TooltipWindow::textColourId, Colours::white);
    look.setColour(juce::TooltipWindow::outlineColourId, Colours::grey);

    look.setColour(juce::PopupMenu::backgroundColourId, Colours::black);
    look.setColour(juce::PopupMenu::textColourId, Colours::white);
    look.setColour(juce::PopupMenu::headerTextColourId, Colours::grey);
    look.setColour(juce::PopupMenu::highlightedBackgroundColourId, Colours::grey);
    look.setColour(juce::PopupMenu::highlightedTextColourId, Colours::white);
}
} // namespace morlane
