#include "fake_midi_devices.h"

#include <gtest/gtest.h>

namespace
{
using morlane::MidiInputChoice;
using standalone_test::FakeMidiDevices;

const juce::String kKey{"midiInputs"};
const juce::MidiDeviceInfo kKeyboard{"Keyboard", "24-0"};
const juce::MidiDeviceInfo kPads{"Pads", "28-0"};

struct ChoiceRig
{
    juce::PropertySet settings;
    FakeMidiDevices midi;

    std::unique_ptr<MidiInputChoice> start()
    {
        auto choice = std::make_unique<MidiInputChoice>(settings, kKey);
        choice->setDevices(midi.devices());
        choice->update();
        return choice;
    }
};

TEST(MidiInputChoice, TheInputsTheUserTurnsOnAreOpenedAtTheNextStartAndOnesTurnedOffAreForgotten)
{
    ChoiceRig rig;
    rig.midi.present = {kKeyboard, kPads};
    auto choice = rig.start();
    EXPECT_TRUE(rig.midi.open.isEmpty()) << "nothing is opened before the user chooses";

    rig.midi.open.add(kKeyboard.identifier); // as the settings' list does
    rig.midi.open.add(kPads.identifier);
    choice->followEnabled();
    rig.midi.open.removeString(kPads.identifier);
    choice->followEnabled();
    EXPECT_EQ(choice->getChosen(), juce::Array<juce::MidiDeviceInfo>{kKeyboard});

    rig.midi.open.clear();
    choice = rig.start();
    EXPECT_EQ(rig.midi.open, juce::StringArray{kKeyboard.identifier});
}

// Unplugged and plugged in again (under a new identifier, as a USB port's client
// number may change): the dead port is closed, the input stays chosen and is opened again.
TEST(MidiInputChoice, AChosenInputThatGoesStaysChosenAndIsOpenedAgainWhenItComesBack)
{
    ChoiceRig rig;
    rig.midi.present = {kKeyboard};
    auto choice = rig.start();
    rig.midi.open.add(kKeyboard.identifier);
    choice->followEnabled();

    rig.midi.present.clear();
    EXPECT_TRUE(choice->update()) << "the list changed";
    EXPECT_TRUE(rig.midi.open.isEmpty());
    choice->followEnabled(); // the device manager's change message
    EXPECT_EQ(choice->getChosen().size(), 1);
    EXPECT_FALSE(choice->update()) << "nothing changed";

    const juce::MidiDeviceInfo replugged{"Keyboard", "32-0"};
    rig.midi.present = {kPads, replugged};
    EXPECT_TRUE(choice->update());
    EXPECT_EQ(rig.midi.open, juce::StringArray{replugged.identifier});
    choice->followEnabled();

    rig.midi.open.clear();
    rig.start();
    EXPECT_EQ(rig.midi.open, juce::StringArray{replugged.identifier}) << "kept under its new identifier";
}

// One that cannot be opened now (another program holds it) stays chosen and is tried again.
TEST(MidiInputChoice, AChosenInputThatCannotBeOpenedStaysChosen)
{
    ChoiceRig rig;
    rig.midi.present = {kKeyboard};
    rig.midi.open.add(kKeyboard.identifier);
    auto choice = rig.start();
    choice->followEnabled();

    rig.midi.open.clear();
    rig.midi.failing.add(kKeyboard.identifier);
    choice = rig.start();
    choice->followEnabled();
    EXPECT_EQ(choice->getChosen().size(), 1);
    rig.midi.failing.clear();
    choice->update();
    EXPECT_EQ(rig.midi.open, juce::StringArray{kKeyboard.identifier});
}
} // namespace
