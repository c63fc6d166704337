#pragma once

#include <juce_core/juce_core.h>

namespace host
{
// Prints what a host sees of the bundle: factory, classes, parameters, buses.
int printBundleReport(const juce::File& bundle);
} // namespace host
