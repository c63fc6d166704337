#pragma once

#include <juce_core/juce_core.h>

#include <utility>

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

// A session this release saves, made with this build (--make-new-session-fixture): the
// busy chunk restored, then the host moves the trigger parameters away from their
// defaults (the audio mode, -30 dB, a hold-off of 257.5 ms, one shot on) and the depth.
inline constexpr SessionFixture kTriggerSessionFixture{"triggers.vst3state", true, false};
// The trigger parameters' titles and the normalised values the host gives them there.
inline constexpr std::pair<const char*, double> kTriggerSessionValues[] = {
    {"Trigger Mode", 1.0}, {"Trigger Threshold", 0.5}, {"Trigger Hold-off", 0.5}, {"One Shot", 1.0}};

// The folder that holds the fixtures.
juce::File sessionFixtureFolder();
juce::MemoryBlock readSessionFixture(const SessionFixture& fixture);

// A chunk with every pattern of its own length, uneven values in every lane, every
// parameter away from its default and an edited user preset's path.
juce::MemoryBlock busyChunk();

// Saves the fixtures the bundle's module gives into the folder; the exit status.
int makeSessionFixtures(const juce::File& bundle, const juce::File& folder);
// Saves kTriggerSessionFixture as the bundle's module gives it into the folder.
int makeNewSessionFixture(const juce::File& bundle, const juce::File& folder);
} // namespace host
