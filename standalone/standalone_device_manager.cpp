#include "standalone/standalone_device_manager.h"

#include "standalone/jack_transport_client.h"
#include "standalone/rescanning_device_type.h"

namespace morlane
{
void StandaloneDeviceManager::createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    // The framework's JACK type reads the server's clients at every scan; its
    // devices call it back, so it is kept. Its ALSA type reads the cards once
    // only, so it is made anew for each scan.
    types.add(new RescanningDeviceType(
        "JACK",
        []
        { return std::unique_ptr<juce::AudioIODeviceType>(juce::AudioIODeviceType::createAudioIODeviceType_JACK()); },
        false,
        [] {
            return std::pair{JackTransportClient::physicalPortsOwner(true),
                             JackTransportClient::physicalPortsOwner(false)};
        }));
    types.add(new RescanningDeviceType(
        "ALSA",
        []
        { return std::unique_ptr<juce::AudioIODeviceType>(juce::AudioIODeviceType::createAudioIODeviceType_ALSA()); },
        true));
}

void StandaloneDeviceManager::rescanDevices()
{
    for (auto* type : getAvailableDeviceTypes())
        type->scanForDevices();
}
} // namespace morlane
