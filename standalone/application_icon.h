#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// The application's icon (the one the desktop entry installs), drawn at the size.
juce::Image applicationIcon(int size);
} // namespace morlane
