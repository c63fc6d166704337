#pragma once

#include "standalone/midi_input_choice.h"

namespace standalone_test
{
// MIDI inputs for tests: the ones present are listed, and those enabled are "open"
// (an input that is not present cannot be opened; one can be made to fail).
struct FakeMidiDevices
{
    juce::Array<juce::MidiDeviceInfo> present;
    juce::StringArray open;
    juce::StringArray failing;

    morlane::MidiInputChoice::Devices devices()
    {
        return {[this] { return present; }, [this](const juce::String& id) { return open.contains(id); },
                [this](const juce::String& id, bool enabled)
                {
                    if (!enabled)
                        open.removeString(id);
                    else if (isPresent(id) && !failing.contains(id))
                        open.addIfNotAlreadyThere(id);
                }};
    }

    bool isPresent(const juce::String& id) const
    {
        for (const auto& input : present)
            if (input.identifier == id)
                return true;
        return false;
    }
};
} // namespace standalone_test
