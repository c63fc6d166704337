#pragma once

#include "engine/parameter_table.h"

#include <cstdint>

namespace morlane::lv2
{
// The LV2 plug-ins' ports, in index order: the one table the bundle's description and the
// instance are made from. Port-only hosts see the host parameters as control ports; the
// atom ports carry the host's transport and notes in and the parameters' values out. Ports
// added after the first release come after its ports (the trigger parameters after its
// seven parameters), so that an index a session stored keeps its meaning.
//
// The bundle holds two plug-ins on these ports: the plug-in as every release published it
// (its two audio inputs are the main input, as port-only hosts take them: lv2apply maps a
// file's channels onto every audio input), and beside it the sidechain plug-in, whose two
// ports more (lv2:isSideChain, optional) feed the audio trigger mode when connected.
enum PortIndex : std::uint32_t
{
    kAudioIn1 = 0,
    kAudioIn2 = 1,
    kAudioOut1 = 2,
    kAudioOut2 = 3,
    kControlIn = 4, // atom sequence: time:Position, patch:Get, patch:Set, midi:MidiEvent
    kNotifyOut = 5, // atom sequence: patch:Set for every parameter that changed
    kFirstParameterPort = 6,
    kEndOfParameterPorts = kFirstParameterPort + kNumParameters,
    kNumPorts = kEndOfParameterPorts, // the plug-in's
    kSidechainIn1 = kEndOfParameterPorts,
    kSidechainIn2 = kSidechainIn1 + 1,
    kNumSidechainPluginPorts = kSidechainIn2 + 1
};

inline constexpr std::uint32_t parameterPort(int parameterIndex)
{
    return kFirstParameterPort + static_cast<std::uint32_t>(parameterIndex);
}

// Symbols of the audio and atom ports, kept from the first LV2 release so that hosts find
// their connections in existing sessions. The parameter ports take the parameters' IDs.
inline constexpr const char* kAudioInSymbols[] = {"audio_in_1", "audio_in_2"};
inline constexpr const char* kAudioOutSymbols[] = {"audio_out_1", "audio_out_2"};
inline constexpr const char* kSidechainInSymbols[] = {"sidechain_in_1", "sidechain_in_2"};
inline constexpr const char* kControlInSymbol = "in";
inline constexpr const char* kNotifyOutSymbol = "out";

// Room the host gives the notify port: a patch:Set for every parameter with plenty to spare.
inline constexpr int kNotifyPortMinimumSize = 4096;

// The block length an instance prepares for when the host does not say; longer blocks are
// processed in slices of it.
inline constexpr int kDefaultMaxBlockLength = 4096;

// The plug-in's URI (kept from the first release: hosts store it in their sessions) and
// the URIs made from it; the sidechain plug-in's, and its window's.
inline constexpr const char* kPluginUri = PULSANE_LV2_URI;
inline constexpr const char* kWindowUri = PULSANE_LV2_URI ":UI";
inline constexpr const char* kSidechainPluginUri = PULSANE_LV2_URI "-sidechain";
inline constexpr const char* kSidechainWindowUri = PULSANE_LV2_URI "-sidechain:UI";
// The state property the complete state is stored under, as the framework's base64 text of
// the state chunk: every earlier release stored it under the same key in the same form. Both
// plug-ins use it and the parameters' URIs below, so that states and presets are the same.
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
