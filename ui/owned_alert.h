#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace morlane
{
// One alert window at a time, in the framework's alert window drawn with the
// look of a component of the window: showing another closes the open one,
// whose answer then counts for nothing, and the owner's end closes it. Nothing
// waits for the answer. Message thread only.
class OwnedAlert
{
public:
    // The alert is drawn with this component's look as it is when shown.
    explicit OwnedAlert(juce::Component& lookSource);
    ~OwnedAlert();

    // Shows the options' icon, title, message and buttons (at most two). The
    // answer is the button's number as the framework counts them (1 for the
    // first, 0 for the second or Escape), never after the owner is gone.
    void show(const juce::MessageBoxOptions& options, std::function<void(int result)> answered = {});

    juce::AlertWindow* window() const noexcept { return alert.get(); }

private:
    juce::Component& lookSource;
    std::unique_ptr<juce::AlertWindow> alert;

    JUCE_DECLARE_WEAK_REFERENCEABLE(OwnedAlert)
    JUCE_DECLARE_NON_COPYABLE(OwnedAlert)
};
} // namespace morlane
