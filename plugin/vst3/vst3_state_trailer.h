#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace morlane
{
// The section that follows the plug-in's chunk in the component state of every VST3
// session, as release 3.0.1 wrote it (tests/host/fixtures/README.md): eight zero bytes,
// a value tree of type "JUCEPrivateData" holding the boolean property "Bypass" in the
// framework's binary value-tree form, that tree's size in 64 bits (little-endian), and the
// identifier "JUCEPrivateData". It carries the bypass, which hosts do not restore
// themselves: they apply their own parameter values before they hand the state back.
class Vst3StateTrailer
{
public:
    struct Contents
    {
        size_t chunkSize = 0;         // the bytes before the trailer: the plug-in's chunk
        std::optional<bool> bypassed; // nothing when the state says nothing readable of it
    };

    // Where the chunk ends in a state and what the trailer says. A state whose end is not a
    // trailer that fits in it is a chunk alone; a trailer whose tree is not one this class
    // writes says nothing of the bypass.
    static Contents read(const void* state, size_t size);
    // Appends the trailer to the chunk in `state`.
    static void append(juce::MemoryBlock& state, bool bypassed);
};
} // namespace morlane
