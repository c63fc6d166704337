#pragma once

#include "standalone/standalone_content.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace morlane
{
// The Standalone application's window, "Pulsane v3": its own title bar with a
// close and a minimise button, the transport strip and the plug-in's window.
// It follows the plug-in window's size, its title bar (text and buttons)
// scaled with it, and remembers where it was.
class Morlane_StandaloneWindow : public juce::DocumentWindow, private juce::ComponentListener
{
public:
    Morlane_StandaloneWindow(StandalonePlayer& player, juce::PropertySet& settings);
    ~Morlane_StandaloneWindow() override;

    Morlane_StandaloneContent& getContent() noexcept { return content; }
    // The close button; the application quits.
    std::function<void()> onClose;

    void closeButtonPressed() override;

    // The title bar's height at scale 1.
    static constexpr int kTitleBarHeight = 26;

private:
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void scaleTitleBar();

    juce::PropertySet& settings;
    Morlane_StandaloneContent content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_StandaloneWindow)
};
} // namespace morlane
