#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// Gives the framework's own drawing (tooltips, pop-up menus) the window's
// palette and typeface. The controls paint themselves and never ask it.
void useWindowLook(juce::LookAndFeel_V4& look);
} // namespace morlane
