#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace host
{
// Everything a VST3 host can ask the bundle's module without playing audio or
// opening a window, one answer a line, in a fixed order: the factory and its
// classes, the interfaces each half answers, buses and the arrangements
// offered, latency, tail and sample sizes, units and program lists, every
// parameter's information, value texts both ways on a grid of values, and the
// controller's own state. Two modules that give the same text look the same to
// a host. The text 3.0.1 gave is kept in tests/host/fixtures.
std::string describeVst3Answers(const juce::File& bundle);
} // namespace host
