#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Real mouse events for driving components in tests without a window: the
// events a component would receive from the framework, built from the main
// mouse source at component coordinates.
namespace testing_support
{
struct Mouse
{
    explicit Mouse(juce::Component& target) : component(target) {}

    // Press at (x, y) with the given modifiers (add juce::ModifierKeys::leftButtonModifier
    // automatically) and click count (2 for the second press of a double click).
    void down(float x, float y, juce::ModifierKeys modifiers = {}, int clicks = 1);
    // Drag to (x, y) with the button held.
    void drag(float x, float y, juce::ModifierKeys modifiers = {});
    // Release at (x, y), or where the last event was.
    void up(float x, float y, juce::ModifierKeys modifiers = {});
    void up(juce::ModifierKeys modifiers = {}) { up(last.x, last.y, modifiers); }
    // A press and release at one point.
    void click(float x, float y, juce::ModifierKeys modifiers = {}, int clicks = 1);
    // A double click: two presses and releases, the second with click count 2.
    void doubleClick(float x, float y, juce::ModifierKeys modifiers = {});
    // One wheel event with the given vertical delta.
    void wheel(float x, float y, float deltaY, bool reversed = false, juce::ModifierKeys modifiers = {});

    juce::MouseEvent event(float x, float y, juce::ModifierKeys modifiers, int clicks, bool dragged) const;

    juce::Component& component;
    juce::Point<float> last;
    juce::Point<float> downPosition;
    juce::Time downTime;
    int clickCount = 1;
};

inline const juce::ModifierKeys shift{juce::ModifierKeys::shiftModifier};
inline const juce::ModifierKeys ctrl{juce::ModifierKeys::ctrlModifier};
inline const juce::ModifierKeys alt{juce::ModifierKeys::altModifier};

// Paints a component into an image at the given scale (the software renderer).
juce::Image paintComponent(juce::Component& component, float scale = 1.0f);

// Runs the message loop for the given time, delivering asynchronous updates
// posted from other threads (the framework's own runDispatchLoopUntil exists
// only when modal loops are permitted, which the product turns off).
void runDispatchLoopUntil(int milliseconds);
} // namespace testing_support
