#pragma once

#include "state/settings_file.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace morlane
{
// The Standalone application's own settings file,
// "~/<maker>/<product>/Standalone.settings" beside the plug-in's preference
// file (which every instance rewrites whole, so the two are kept apart). The
// framework's XML properties layout; a file that exists but cannot be read is
// renamed aside ("Standalone.settings.damaged") and the application starts
// from its defaults in a fresh file.
namespace StandaloneSettings
{
// The audio device, as the framework's device manager describes it.
inline const juce::String audioSetupKey{"audioSetup"};
// The MIDI inputs the user chose (names and identifiers), opened at every start.
inline const juce::String midiInputsKey{"midiInputs"};
// Whether the transport follows JACK's while the device is JACK's.
inline const juce::String followJackTransportKey{"followJackTransport"};
// The feedback guard: live input stays muted until the user enables it.
inline const juce::String muteInputKey{"shouldMuteInput"};
// The plug-in's complete state (patterns, parameters, preset path), as the host chunk in base64.
inline const juce::String pluginStateKey{"filterState"};
inline const juce::String tempoKey{"tempo"};
inline const juce::String timeSignatureKey{"timeSignature"};
// "input" or "file".
inline const juce::String sourceKey{"source"};
inline const juce::String audioFileKey{"audioFile"};
inline const juce::String windowXKey{"windowX"};
inline const juce::String windowYKey{"windowY"};

juce::PropertiesFile::Options options();
// The file for this user, opened (and read) now; a damaged file set aside is told to *setAside.
std::unique_ptr<juce::PropertiesFile> open(std::optional<SettingsFile::SetAside>* setAside = nullptr);
} // namespace StandaloneSettings
} // namespace morlane
