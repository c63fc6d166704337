#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>

namespace morlane
{
// One of the framework's device types (ALSA, JACK) whose device list is read
// again at every scan. A type that reads its devices only once (the
// framework's ALSA type) is made anew for each scan; the devices it opened stay
// valid. What the framework's type tells its listeners (a JACK device whose
// connections changed) reaches this one's; a changed list does not (the
// Standalone's player decides what a device that went away means).
// With a preferred device given (JACK: the client that owns the physical
// playback and capture ports), that one is the default. Message thread.
class RescanningDeviceType final : public juce::AudioIODeviceType, private juce::AudioIODeviceType::Listener
{
public:
    using Factory = std::function<std::unique_ptr<juce::AudioIODeviceType>()>;
    // The device names (output, input) to prefer, or empty ones.
    using Preferred = std::function<std::pair<juce::String, juce::String>()>;

    RescanningDeviceType(const juce::String& typeName, Factory make, bool makeAnewForEachScan,
                         Preferred preferred = {});
    ~RescanningDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames(bool wantInputNames) const override;
    int getDefaultDeviceIndex(bool forInput) const override;
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName,
                                      const juce::String& inputDeviceName) override;

private:
    void audioDeviceListChanged() override;

    Factory make;
    const bool makeAnew;
    Preferred preferred;
    std::unique_ptr<juce::AudioIODeviceType> type;
    juce::StringArray outputs, inputs;
    juce::String preferredOutput, preferredInput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RescanningDeviceType)
};
} // namespace morlane
