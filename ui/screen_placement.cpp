/*
 * Measures how far the framework's reckoning of the window's screen position is off, by setting
 * the pointer's live position against the one an event gives. Enter, press and early move events
 * feed take(), whose stored difference screenBounds() adds.
 */
#include "ui/screen_placement.h"

namespace morlane
{
ScreenPlacement::ScreenPlacement(juce::Component& component, juce::Component* windowToPlace)
    : watched(component), window(windowToPlace)
{
    // The true takes in nested children, so entering or pressing a child measures too.
    watched.addMouseListener(this, true);
}

ScreenPlacement::~ScreenPlacement()
{
    watched.removeMouseListener(this);
}

juce::Rectangle<int> ScreenPlacement::screenBounds() const
{
    if (window == nullptr)
        return {};
    return window->getScreenBounds() + correction;
}

void ScreenPlacement::takeFromPressedPointer()
{
    // The press position stands in for an event's, so the pointer must not have moved since the
    // press.
    const auto pointer = juce::Desktop::getInstance().getMainMouseSource();
    if (pointer.isDragging())
        take(pointer.getScreenPosition(), pointer.getLastMouseDownPosition());
}

void ScreenPlacement::mouseEnter(const juce::MouseEvent& event)
{
    take(event.source.getScreenPosition(), event.getScreenPosition().toFloat());
}

void ScreenPlacement::mouseMove(const juce::MouseEvent& event)
{
    // Until the first correction; asking for the live pointer costs a round trip to the display.
    if (!placed)
        take(event.source.getScreenPosition(), event.getScreenPosition().toFloat());
}

void ScreenPlacement::mouseDown(const juce::MouseEvent& event)
{
    take(event.source.getScreenPosition(), event.getScreenPosition().toFloat());
}

void ScreenPlacement::take(juce::Point<float> livePointer, juce::Point<float> framePointer)
{
    // Live (500, 300) against a reckoned (480, 290) gives (20, 10).
    correction = (livePointer - framePointer).roundToInt();
    if (!placed)
    {
        // Set before the callback, so a take() from inside it cannot call it again.
        placed = true;
        if (onFirstPlaced)
            onFirstPlaced();
    }
}
} // namespace morlane
