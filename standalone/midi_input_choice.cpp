/*
 * Keeps a list of chosen MIDI inputs in step with the inputs present and with those the device
 * manager has open. update pushes the choice to the devices, and followEnabled takes the user's
 * changes back from them. Both rely on enabledSeen, the inputs last found open, to tell a user's
 * change from an input that failed to open. Neither does anything until setDevices has supplied
 * the functions.
 */
#include "standalone/midi_input_choice.h"

namespace morlane
{
namespace
{
const juce::String kListTag{"MIDIINPUTS"};
const juce::String kInputTag{"INPUT"};

bool contains(const juce::Array<juce::MidiDeviceInfo>& inputs, const juce::String& identifier)
{
    for (const auto& input : inputs)
        if (input.identifier == identifier)
            return true;
    return false;
}
} // namespace

MidiInputChoice::Devices MidiInputChoice::Devices::of(juce::AudioDeviceManager& manager)
{
    // The functions hold the manager by reference, so it must outlive them.
    return {[] { return juce::MidiInput::getAvailableDevices(); },
            [&manager](const juce::String& identifier) { return manager.isMidiInputDeviceEnabled(identifier); },
            [&manager](const juce::String& identifier, bool enabled)
            { manager.setMidiInputDeviceEnabled(identifier, enabled); }};
}

MidiInputChoice::MidiInputChoice(juce::PropertySet& settingsToUse, const juce::String& keyToUse)
    : settings(settingsToUse), key(keyToUse)
{
    // A missing or foreign element leaves the choice empty, and entries without an identifier are
    // skipped.
    if (const auto xml = settings.getXmlValue(key); xml != nullptr && xml->hasTagName(kListTag))
        for (const auto* input : xml->getChildWithTagNameIterator(kInputTag))
            if (const auto identifier = input->getStringAttribute("identifier"); identifier.isNotEmpty())
                chosen.add({input->getStringAttribute("name"), identifier});
}

int MidiInputChoice::findChosen(const juce::MidiDeviceInfo& input) const
{
    // Identifiers are tried on all entries before names, so that of two inputs with the same name
    // each finds its own entry first.
    for (int i = 0; i < chosen.size(); ++i)
        if (chosen.getReference(i).identifier == input.identifier)
            return i;
    for (int i = 0; i < chosen.size(); ++i)
        if (chosen.getReference(i).name == input.name)
            return i;
    return -1;
}

bool MidiInputChoice::update()
{
    if (devices.available == nullptr)
        return false;
    const auto available = devices.available();
    const bool changed = firstUpdate || available != lastAvailable;
    firstUpdate = false;
    lastAvailable = available;

    bool renamed = false;
    // Left enabled, a port that went away would pass for open when the same identifier came back,
    // and the loop below would not open it again.
    for (auto& entry : chosen)
        if (!contains(available, entry.identifier) && devices.isEnabled(entry.identifier))
            devices.setEnabled(entry.identifier, false); // its port went with it

    enabledSeen.clear();
    for (const auto& input : available)
    {
        const int index = findChosen(input);
        if (index < 0)
            continue;
        // Plugged in again, it may carry another identifier.
        if (auto& entry = chosen.getReference(index); entry.identifier != input.identifier)
        {
            // The entry takes the new identifier, so that the next lookup and the saved settings
            // match directly.
            entry.identifier = input.identifier;
            renamed = true;
        }
        if (!devices.isEnabled(input.identifier))
            devices.setEnabled(input.identifier, true);
        // Asked again because opening can fail. An input that stayed closed is left out of
        // enabledSeen, so followEnabled sees no change and keeps it chosen.
        if (devices.isEnabled(input.identifier))
            enabledSeen.add(input.identifier);
    }
    if (renamed)
        save();
    return changed;
}

void MidiInputChoice::followEnabled()
{
    if (devices.available == nullptr)
        return;
    // The settings list the inputs as they are now.
    lastAvailable = devices.available();
    bool changed = false;
    // Only inputs present now are compared, so one that was unplugged is not taken for one the
    // user turned off.
    for (const auto& input : lastAvailable)
    {
        const bool enabled = devices.isEnabled(input.identifier);
        // Same state as at the last look. An input that is enabled but not in enabledSeen was
        // turned on since, and the reverse was turned off.
        if (enabled == enabledSeen.contains(input.identifier))
            continue;
        const int index = findChosen(input);
        if (enabled)
        {
            if (index < 0)
                chosen.add(input);
            enabledSeen.add(input.identifier);
        }
        else
        {
            if (index >= 0)
                chosen.remove(index);
            enabledSeen.removeString(input.identifier);
        }
        changed = true;
    }
    if (changed)
        save();
}

void MidiInputChoice::save()
{
    juce::XmlElement xml(kListTag);
    for (const auto& input : chosen)
    {
        auto* child = xml.createNewChildElement(kInputTag);
        child->setAttribute("name", input.name);
        child->setAttribute("identifier", input.identifier);
    }
    settings.setValue(key, &xml);
}
} // namespace morlane
