#pragma once

#include <juce_core/juce_core.h>

namespace window_test
{
// Opens the window at scale 1 while a beat plays, loads the factory preset
// "Swung Shuffle" through the preset strip, rests the pointer on a step and
// saves a screenshot of the real window. Returns the exit status.
int makeScreenshot(const juce::File& target);

// Plays a pattern for the given seconds without the window and then with it
// open at the given scale, and prints the hosting process's CPU time for both.
int measureCpu(double seconds, double scale);
} // namespace window_test
