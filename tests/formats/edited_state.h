#pragma once

#include <juce_core/juce_core.h>

namespace formats
{
// The state chunk of a processor whose patterns 2 and 3 are busy: gates,
// ramps, triangles, repeats and odd lengths (12 and 5 steps).
juce::MemoryBlock editedState();
} // namespace formats
