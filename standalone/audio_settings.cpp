/*
 * Builds the audio settings panel: the framework's device selector with one toggle under it for
 * following JACK's transport. The player holds the state and the panel only mirrors it. A click
 * writes to the player, and each change the player broadcasts runs refresh, which reads the
 * toggle's state back.
 */
#include "standalone/audio_settings.h"

#include "ui/palette.h"

namespace morlane
{
namespace
{
// The device lists, read again before the selector reads them.
juce::AudioDeviceManager& rescanned(StandalonePlayer& player)
{
    player.rescanDevices();
    return player.getDeviceManager();
}
} // namespace

// The rescan runs inside the initialiser because the selector gets its device manager there. The
// numbers allow 0 to 2 input and 1 to 2 output channels.
Morlane_AudioSettings::Morlane_AudioSettings(StandalonePlayer& playerToSet)
    : player(playerToSet), selector(rescanned(playerToSet), 0, 2, 1, 2, true, false, true, false)
{
    addAndMakeVisible(selector);
    followJack.setColour(juce::ToggleButton::textColourId, Colours::white);
    followJack.onClick = [this] { player.setFollowJackTransport(followJack.getToggleState()); };
    addAndMakeVisible(followJack);
    player.addChangeListener(this);
    refresh();
    setSize(500, 560);
}

Morlane_AudioSettings::~Morlane_AudioSettings()
{
    player.removeChangeListener(this);
}

void Morlane_AudioSettings::resized()
{
    auto area = getLocalBounds();
    followJack.setBounds(area.removeFromBottom(40).reduced(16, 8));
    selector.setBounds(area);
}

void Morlane_AudioSettings::changeListenerCallback(juce::ChangeBroadcaster*)
{
    refresh();
}

void Morlane_AudioSettings::refresh()
{
    // Set without a notification, so that showing the player's state does not count as a click and
    // write it back.
    followJack.setToggleState(player.getFollowJackTransport(), juce::dontSendNotification);
    followJack.setEnabled(player.isJackDevice());
    followJack.setTooltip(player.isJackDevice() ? "Tempo, play and stop and the position come from JACK's transport; "
                                                  "play starts and stops it"
                                                : "Applies when the device is JACK's");
}
} // namespace morlane
