#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace morlane
{
// The MIDI inputs the user chose, kept in the settings and held open while they
// are there: an input chosen once is opened at every start and again whenever it
// comes back (unplugged and plugged in, or its program started again), matched
// by its identifier or, when that changed, by its name. One that goes away stays
// chosen and its dead port is closed; one the user turns off is forgotten.
// Message thread.
class MidiInputChoice
{
public:
    // What the choice reads and opens: the framework's device manager and the
    // system's MIDI inputs, or a test's own.
    struct Devices
    {
        std::function<juce::Array<juce::MidiDeviceInfo>()> available;
        std::function<bool(const juce::String& identifier)> isEnabled;
        std::function<void(const juce::String& identifier, bool enabled)> setEnabled;

        static Devices of(juce::AudioDeviceManager& manager);
    };

    // Reads the choice kept under the key.
    MidiInputChoice(juce::PropertySet& settings, const juce::String& key);

    void setDevices(Devices newDevices) { devices = std::move(newDevices); }

    // Reads the inputs again, opens the chosen ones that are there and not open,
    // closes the chosen ones that went. True when the list of inputs changed since
    // the last call.
    bool update();
    // The user turned inputs on or off (the device manager changed): the choice
    // follows what changed since the last look (an input that could not be opened
    // stays chosen).
    void followEnabled();

    const juce::Array<juce::MidiDeviceInfo>& getChosen() const noexcept { return chosen; }

private:
    void save();
    // The chosen entry for the input (by identifier, else by name), or -1.
    int findChosen(const juce::MidiDeviceInfo& input) const;

    juce::PropertySet& settings;
    const juce::String key;
    Devices devices;
    juce::Array<juce::MidiDeviceInfo> chosen;
    juce::Array<juce::MidiDeviceInfo> lastAvailable;
    juce::StringArray enabledSeen;
    bool firstUpdate = true;
};
} // namespace morlane
