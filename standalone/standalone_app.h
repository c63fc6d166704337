#pragma once

#include "standalone/standalone_player.h"
#include "standalone/standalone_window.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace morlane
{
// The Standalone application: one plug-in instance, played by a
// StandalonePlayer and shown in a Morlane_StandaloneWindow, with its settings
// file; an audio file named on the command line is looped. Quitting (the window's close button, the desktop, Ctrl+C or
// SIGTERM) saves the plug-in's state; it is also saved every few seconds while it changes, so a crash or a killed
// session loses no pattern.
class StandaloneApp : public juce::JUCEApplication, private juce::Timer
{
public:
    using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

    // With a file given, it becomes the looped source once the window shows.
    explicit StandaloneApp(ProcessorFactory factory, juce::File audioFileToOpen = {});
    ~StandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    void timerCallback() override;

    ProcessorFactory createProcessor;
    juce::File fileToOpen;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<StandalonePlayer> player;
    std::unique_ptr<Morlane_StandaloneWindow> window;
    int ticks = 0;
};
} // namespace morlane
