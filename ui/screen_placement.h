#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace morlane
{
// Where a window really lies on the screen. For a window embedded in a host's
// window the framework reckons the screen position from the parent's place
// as it last heard of it, which is out of date once the host's window has
// moved or before it was first placed. The pointer tells the truth: its live
// position on the screen, against where the framework puts the pointer's
// event, gives the correction. It is taken when the pointer first comes over
// the window and at every press in it. Message thread only.
class ScreenPlacement : private juce::MouseListener
{
public:
    // Watches the pointer over the component and everything in it; the
    // window's place is that of `window` (the component the host embeds).
    ScreenPlacement(juce::Component& watched, juce::Component* window);
    ~ScreenPlacement() override;

    // The window's bounds on the screen, corrected as far as the pointer told.
    juce::Rectangle<int> screenBounds() const;
    // What to add to the framework's screen positions of the window (and of
    // everything in it) to get the real ones.
    juce::Point<int> getCorrection() const noexcept { return correction; }

    // Takes the correction from the main pointer while one of its buttons is
    // held (a press that is being handled now); nothing otherwise.
    void takeFromPressedPointer();

    // Called once, the first time the pointer told where the window lies.
    std::function<void()> onFirstPlaced;

private:
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void take(juce::Point<float> livePointer, juce::Point<float> framePointer);

    juce::Component& watched;
    juce::Component* window;
    juce::Point<int> correction;
    bool placed = false;

    JUCE_DECLARE_NON_COPYABLE(ScreenPlacement)
};
} // namespace morlane
