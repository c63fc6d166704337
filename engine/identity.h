#pragma once

#include <juce_core/juce_core.h>

namespace morlane
{
// How the product identifies itself to hosts and to the file system.
inline const juce::String kManufacturer{"Morlane"};
inline const juce::String kProductName{"Pulsane v3"};
inline const juce::String kProductVersion{"3.0.1"};
inline const juce::String kPresetExtension{"*.ml"};
inline const juce::String kProductPresetPath{"~/.local/share/" + kManufacturer + "/" + kProductName + "/Presets"};
inline const juce::String kDefaultPresetPath{kProductPresetPath + "/Factory/Default.ml"};
} // namespace morlane
