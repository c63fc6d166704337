#pragma once

#include "fake_midi_devices.h"
#include "recording_processor.h"
#include "standalone/standalone_player.h"
#include "standalone/standalone_settings.h"
#include "support/engine/temporary_home.h"
#include "support/plugin/fake_audio_device.h"

#include <memory>

namespace standalone_test
{
// A Standalone player on the test device and test MIDI inputs (none unless a test
// adds some), with its settings in a throw-away file; blocks run on the test's thread.
struct PlayerRig
{
    explicit PlayerRig(std::unique_ptr<juce::AudioProcessor> processor = std::make_unique<RecordingProcessor>(),
                       testing_support::FakeDeviceSettings device = {}, bool open = true)
        : folder(testing_support::makeUniqueFolder("pulsane_standalone")),
          settings(folder.getChildFile("Standalone.settings"), morlane::StandaloneSettings::options()),
          deviceSettings(device)
    {
        player = std::make_unique<morlane::StandalonePlayer>(std::move(processor), settings);
        player->setMidiDevices(midi.devices());
        if (open)
            openDevice();
    }

    ~PlayerRig()
    {
        player.reset();
        folder.deleteRecursively();
    }

    void openDevice()
    {
        std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
        types.push_back(std::make_unique<testing_support::FakeAudioDeviceType>(deviceSettings));
        player->openAudioDevice(std::move(types));
    }

    // A new player on the same settings file, as the next run of the application.
    void restart(std::unique_ptr<juce::AudioProcessor> processor = std::make_unique<RecordingProcessor>())
    {
        player.reset();
        settings.saveIfNeeded();
        player = std::make_unique<morlane::StandalonePlayer>(std::move(processor), settings);
        player->setMidiDevices(midi.devices());
    }

    testing_support::FakeAudioDevice& device() { return *testing_support::FakeAudioDevice::current(); }
    RecordingProcessor& recorder() { return dynamic_cast<RecordingProcessor&>(player->getProcessor()); }

    juce::File folder;
    juce::PropertiesFile settings;
    testing_support::FakeDeviceSettings deviceSettings;
    FakeMidiDevices midi;
    std::unique_ptr<morlane::StandalonePlayer> player;
};
} // namespace standalone_test
