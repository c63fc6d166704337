#include "standalone/standalone_device_manager.h"

#include "standalone/jack_transport_client.h"
#include "standalone/rescanning_device_type.h"

namespace morlane
{
// The framework's JACK type reads the server's clients at every scan; its
// devices call it back, so it is kept. Its ALSA type reads the cards once only,
// so it is made anew for each scan.
std::unique_ptr<juce::AudioIODeviceType> StandaloneDeviceManager::createJackType()
{
    return std::make_unique<RescanningDeviceType>(
        "JACK",
        []
        { return std::unique_ptr<juce::AudioIODeviceType>(juce::AudioIODeviceType::createAudioIODeviceType_JACK()); },
        false,
        [] {
            return std::pair{JackTransportClient::physicalPortsOwner(true),
                             JackTransportClient::physicalPortsOwner(false)};
        });
}

std::unique_ptr<juce::AudioIODeviceType> StandaloneDeviceManager::createAlsaType()
{
    return std::make_unique<RescanningDeviceType>(
        "ALSA",
        []
        { return std::unique_ptr<juce::AudioIODeviceType>(juce::AudioIODeviceType::createAudioIODeviceType_ALSA()); },
        true);
}

void StandaloneDeviceManager::createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    types.add(createJackType().release());
    types.add(createAlsaType().release());
}

void StandaloneDeviceManager::rescanDevices()
{
    for (auto* type : getAvailableDeviceTypes())
        type->scanForDevices();
}
} // namespace morlane
