#pragma once

#include "engine/parameter_table.h"

#include <cstdint>

namespace morlane::lv2
{
// The LV2 plug-in's ports, in index order: the one table the bundle's description and the
// instance are made from. Port-only hosts see the seven host parameters as control ports;
// the atom ports carry the host's transport in and the parameters' values out.
enum PortIndex : std::uint32_t
{
    kAudioIn1 = 0,
    kAudioIn2 = 1,
    kAudioOut1 = 2,
    kAudioOut2 = 3,
    kControlIn = 4, // atom sequence: time:Position, patch:Get, patch:Set
    kNotifyOut = 5, // atom sequence: patch:Set for every parameter that changed
    kFirstParameterPort = 6,
    kNumPorts = kFirstParameterPort + kNumParameters
};

inline constexpr std::uint32_t parameterPort(int parameterIndex)
{
    return kFirstParameterPort + static_cast<std::uint32_t>(parameterIndex);
}

// Symbols of the audio and atom ports, kept from the first LV2 release so that hosts find
// their connections in existing sessions. The parameter ports take the parameters' IDs.
inline constexpr const char* kAudioInSymbols[] = {"audio_in_1", "audio_in_2"};
inline constexpr const char* kAudioOutSymbols[] = {"audio_out_1", "audio_out_2"};
inline constexpr const char* kControlInSymbol = "in";
inline constexpr const char* kNotifyOutSymbol = "out";

// Room the host gives the notify port: a patch:Set for every parameter with plenty to spare.
inline constexpr int kNotifyPortMinimumSize = 4096;

// The block length an instance prepares for when the host does not say; longer blocks are
// processed in slices of it.
inline constexpr int kDefaultMaxBlockLength = 4096;

// The plug-in's URI (kept from the first release: hosts store it in their sessions) and
// the URIs made from it.
inline constexpr const char* kPluginUri = PULSANE_LV2_URI;
inline constexpr const char* kWindowUri = PULSANE_LV2_URI ":UI";
// The state property the complete state is stored under, as the framework's base64 text of
// the state chunk: every earlier release stored it under the same key in the same form.
inline constexpr const char* kStateKeyUri = PULSANE_LV2_URI ":StateString";
// The program property of the first release's one unnamed preset; an old session or preset
// that names it restores nothing.
inline constexpr const char* kProgramKeyUri = PULSANE_LV2_URI ":Program";
// A parameter's URI is the plug-in's URI, this separator and the parameter's ID.
inline constexpr const char* kParameterUriSeparator = ":";

inline juce::String parameterUri(int parameterIndex)
{
    return juce::String(kPluginUri) + kParameterUriSeparator + kParameterTable[static_cast<size_t>(parameterIndex)].id;
}
} // namespace morlane::lv2
