#pragma once

#include "standalone/standalone_player.h"
#include "standalone/standalone_window.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace window_test
{
// The Standalone application's window in this process, as the application
// builds it: the plug-in's processor (as the Standalone makes it) played by the Standalone's player on a
// test audio device that runs in real time, its settings in a throw-away file.
// Built, shown and destroyed on the message thread.
class StandaloneUnderTest
{
public:
    StandaloneUnderTest();
    ~StandaloneUnderTest();

    morlane::StandalonePlayer& player() { return *playerInstance; }
    morlane::Morlane_StandaloneWindow& window() { return *windowInstance; }
    unsigned long windowId() const;
    // A component's bounds and centre in the X window's pixels.
    juce::Rectangle<int> boundsOf(juce::Component& component) const;
    juce::Point<int> centreOf(juce::Component& component) const { return boundsOf(component).getCentre(); }

private:
    juce::File folder;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<morlane::StandalonePlayer> playerInstance;
    std::unique_ptr<morlane::Morlane_StandaloneWindow> windowInstance;
};

// Writes the README's picture of the Standalone: the factory preset "Sidechain Pump"
// loaded through the preset strip, playing the test device's tone.
int makeStandaloneScreenshot(const juce::File& target);
} // namespace window_test
