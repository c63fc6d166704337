#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace morlane
{
// The framework's device manager with the Standalone's device types: JACK
// first (with a server running, a first start plays through it, connected to
// the system's ports), then ALSA; each reads its devices again whenever
// rescanDevices() asks.
class StandaloneDeviceManager final : public juce::AudioDeviceManager
{
public:
    StandaloneDeviceManager() = default;

    // Reads every type's device list again (message thread).
    void rescanDevices();

    // The two types, as this manager makes them (tests offer JACK's alone).
    static std::unique_ptr<juce::AudioIODeviceType> createJackType();
    static std::unique_ptr<juce::AudioIODeviceType> createAlsaType();

protected:
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override;
};
} // namespace morlane
