#pragma once

#include "standalone/standalone_player.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace morlane
{
// The audio settings the device box opens: the framework's device selector
// (type, output and input, channels, rate, block size, the MIDI inputs to play
// from), its device lists read again as it opens and whenever one comes or goes, and below it "Follow JACK transport",
// which applies while the device is JACK's.
class Morlane_AudioSettings final : public juce::Component, private juce::ChangeListener
{
public:
    explicit Morlane_AudioSettings(StandalonePlayer& playerToSet);
    ~Morlane_AudioSettings() override;

    juce::ToggleButton& getFollowJackButton() noexcept { return followJack; }
    void resized() override;

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void refresh();

    StandalonePlayer& player;
    juce::AudioDeviceSelectorComponent selector;
    juce::ToggleButton followJack{"Follow JACK transport (tempo, play and stop, position)"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_AudioSettings)
};
} // namespace morlane
