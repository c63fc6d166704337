// Device lists read again: a type that reads its devices once is made anew at
// every scan, a preferred device is the default, and the player treats a
// device that a scan no longer lists as gone until it is listed again.

#include "standalone_test_rig.h"

#include "standalone/rescanning_device_type.h"
#include "support/ui/ui_events.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using morlane::RescanningDeviceType;
using standalone_test::PlayerRig;
using testing_support::FakeAudioDeviceType;
using testing_support::FakeDeviceSettings;

// The test device, listed or not as `present` says when the type is made.
struct Machine
{
    bool present = true;
    int typesMade = 0;

    RescanningDeviceType::Factory factory()
    {
        return [this]
        {
            ++typesMade;
            FakeDeviceSettings settings;
            settings.present = present;
            return std::make_unique<FakeAudioDeviceType>(settings);
        };
    }
};

// A type of two devices whose own default is the first.
struct TwoDevices final : juce::AudioIODeviceType
{
    TwoDevices() : juce::AudioIODeviceType("Two") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return {"first", "second"}; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String&, const juce::String&) override { return nullptr; }
};

TEST(StandaloneDeviceLists, ATypeThatReadsOnceIsMadeAnewForEachScanAndThePreferredDeviceIsTheDefault)
{
    Machine machine;
    RescanningDeviceType anew("Test", machine.factory(), true);
    anew.scanForDevices();
    EXPECT_EQ(anew.getDeviceNames(false), juce::StringArray{"Test device"});
    machine.present = false;
    anew.scanForDevices();
    EXPECT_TRUE(anew.getDeviceNames(false).isEmpty()) << "the card went";
    EXPECT_EQ(machine.typesMade, 2);

    RescanningDeviceType kept("Test", machine.factory(), false);
    kept.scanForDevices();
    kept.scanForDevices();
    EXPECT_EQ(machine.typesMade, 3) << "a type that reads at every scan is kept";

    // Of two devices, the preferred one is the default; one not listed leaves the type's own.
    RescanningDeviceType preferring(
        "Two", [] { return std::make_unique<TwoDevices>(); }, false,
        [] {
            return std::pair<juce::String, juce::String>{"second", "third"};
        });
    preferring.scanForDevices();
    EXPECT_EQ(preferring.getDefaultDeviceIndex(false), 1);
    EXPECT_EQ(preferring.getDefaultDeviceIndex(true), 0);
}

TEST(StandaloneDeviceLists, ADeviceNoLongerListedIsGoneUntilItIsListedAgain)
{
    Machine machine;
    PlayerRig rig(std::make_unique<standalone_test::RecordingProcessor>(), {}, false);
    std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
    types.push_back(std::make_unique<RescanningDeviceType>("Test", machine.factory(), true));
    rig.player->openAudioDevice(std::move(types));
    ASSERT_TRUE(rig.player->hasDevice());
    rig.player->getTransport().setPlaying(true);

    machine.present = false;
    rig.player->rescanDevices();
    EXPECT_FALSE(rig.player->hasDevice());
    EXPECT_EQ(rig.player->describeDevice(), "no audio device");
    EXPECT_FALSE(rig.player->isPlaying()) << "no transport that seems to run";
    testing_support::runDispatchLoopUntil(2600);
    EXPECT_FALSE(rig.player->hasDevice()) << "still not listed";

    machine.present = true;
    for (int waited = 0; waited < 6000 && !rig.player->hasDevice(); waited += 100)
        testing_support::runDispatchLoopUntil(100);
    EXPECT_TRUE(rig.player->hasDevice()) << "taken again once listed";
    EXPECT_EQ(rig.player->getDeviceManager().getCurrentAudioDevice()->getName(), "Test device");
}
} // namespace

namespace
{
// MIDI inputs come and go without the settings open: the player's watch closes a chosen
// one that went and opens it again once it is back.
TEST(StandaloneDeviceLists, AChosenMidiInputIsOpenedAgainWhenItComesBack)
{
    PlayerRig rig;
    const juce::MidiDeviceInfo keyboard{"Keyboard", "24-0"};
    rig.midi.present = {keyboard};
    rig.midi.open.add(keyboard.identifier); // ticked in the settings
    rig.player->getDeviceManager().sendChangeMessage();
    testing_support::runDispatchLoopUntil(50);

    const auto waitFor = [&](bool open)
    {
        for (int waited = 0; waited < 6000 && rig.midi.open.contains(keyboard.identifier) != open; waited += 100)
            testing_support::runDispatchLoopUntil(100);
        return rig.midi.open.contains(keyboard.identifier) == open;
    };
    rig.midi.present.clear();
    EXPECT_TRUE(waitFor(false)) << "its dead port closed";
    rig.midi.present = {keyboard};
    EXPECT_TRUE(waitFor(true)) << "opened again";
}
} // namespace
