#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <random>

// The states a host stores for the plug-in, made and taken apart the way the
// framework's VST3 host does: the plug-in's component chunk, base64 inside an
// XML element, in the framework's binary XML form. And the plug-in's own
// document inside the chunk, randomised or damaged as a torture run needs it.
namespace torture
{
juce::MemoryBlock hostStateFromChunk(const juce::MemoryBlock& componentChunk);
juce::MemoryBlock hostStateFromDocument(const juce::XmlElement& document);

// The component chunk inside a host state (empty when there is none).
juce::MemoryBlock chunkFromHostState(const juce::MemoryBlock& hostState);
// The plug-in's document inside a host state, or nullptr.
std::unique_ptr<juce::XmlElement> documentFromHostState(const juce::MemoryBlock& hostState);

// The largest magnitude of a level step over all patterns (0 when there are none).
float largestLevel(const juce::XmlElement& document);

// True when both documents hold the same patterns: lengths and every step value
// of every lane, compared as the 32-bit floats the plug-in keeps.
bool samePatterns(const juce::XmlElement& a, const juce::XmlElement& b, juce::String& difference);

// A copy of the document with random pattern lengths, lanes and parameter
// values within their ranges, with the fractions a mouse wheel leaves; with
// `levelsOutOfRange`, some levels lie far outside 0 to 1 (9999, -5, 1e30...).
std::unique_ptr<juce::XmlElement> randomisedDocument(const juce::XmlElement& base, std::mt19937& random,
                                                     bool levelsOutOfRange);

// A damaged component chunk made from a valid one: cut short, bytes changed,
// header fields broken, the text replaced, or a document with absurd values.
// kind names the damage for the log.
juce::MemoryBlock damagedChunk(const juce::MemoryBlock& validChunk, std::mt19937& random, const char*& kind);
} // namespace torture
