#pragma once

#include "window_harness.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <mutex>
#include <vector>

namespace window_test
{
// One instance of the built bundle, loaded through the framework's VST3
// hosting as a DAW loads it, with audio running and its window on demand.
// Every member may be called from the test thread; the work is done on the
// message thread.
class HostedPlugin final : private juce::AudioProcessorListener
{
public:
    static std::unique_ptr<HostedPlugin> load(const juce::File& bundle, juce::String& error);
    ~HostedPlugin() override;

    juce::AudioPluginInstance& instance() const { return *plugin; }
    AudioRunner& audio() { return *runner; }

    // Opens the editor in a host window with its top left corner at the given
    // place of the screen; returns the window's X id (0 on failure).
    unsigned long openWindow(juce::Point<int> topLeft = {40, 40});
    void closeWindow();
    // Moves the host's window to the place on the screen, as a host or its
    // window manager may do once the window shows.
    void moveWindow(juce::Point<int> topLeft);
    bool isWindowOpen() const;
    // The host window's size, which follows the editor's.
    juce::Rectangle<int> windowSize() const;
    unsigned long windowId() const;

    // The host's view of parameter i: its normalised value and its text.
    float parameterValue(int index) const;
    juce::String parameterText(int index) const;
    void setParameterValue(int index, float normalisedValue);

    // What the plug-in told the host since the last reset.
    int gestureBegins(int index) const;
    int gestureEnds(int index) const;
    int parameterChanges(int index) const;
    int nonParameterStateChanges() const;
    void resetEvents();

    // The plug-in's own state document (its root element), read from the
    // component state the host stores in a project.
    std::unique_ptr<juce::XmlElement> stateDocument() const;
    // A step value from the state document, or NaN when absent.
    float stepValue(int pattern, int lane, int step) const;

private:
    HostedPlugin() = default;

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<AudioRunner> runner;
    std::unique_ptr<HostWindow> window;

    mutable std::mutex eventLock;
    std::vector<int> begins = std::vector<int>(64), ends = std::vector<int>(64), changes = std::vector<int>(64);
    int nonParameterChanges = 0;
};
} // namespace window_test
