#pragma once

#include <juce_core/juce_core.h>

// The component states that release 3.0.1 saved, kept as fixtures in
// tests/host/fixtures (see its README for how they were made), and the plug-in
// chunk they were made from.
namespace host
{
struct SessionFixture
{
    const char* file;
    bool busy;     // made from busyChunk(), with depth automated to 0.8 afterwards
    bool bypassed; // the host switched the bypass on before saving
};

inline constexpr SessionFixture kSessionFixtures[] = {
    {"default.vst3state", false, false},
    {"busy.vst3state", true, false},
    {"busy_bypassed.vst3state", true, true},
};

// The folder that holds the fixtures.
juce::File sessionFixtureFolder();
juce::MemoryBlock readSessionFixture(const SessionFixture& fixture);

// A chunk with every pattern of its own length, uneven values in every lane, every
// parameter away from its default and an edited user preset's path.
juce::MemoryBlock busyChunk();

// Saves the fixtures the bundle's module gives into the folder; the exit status.
int makeSessionFixtures(const juce::File& bundle, const juce::File& folder);
} // namespace host
