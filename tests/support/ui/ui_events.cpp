/*
 * Calls a component's mouse handlers directly with built events, paints it into an image and steps
 * the message loop. The handlers run on the given component itself; no child is looked up under
 * the point. down stores the press position, time and click count, and later drag and up events
 * are built from them, so a down has to come first.
 */
#include "support/ui/ui_events.h"

namespace juce
{
// The framework's own step of its message loop (what runDispatchLoopUntil repeats).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace testing_support
{
juce::MouseEvent Mouse::event(float x, float y, juce::ModifierKeys modifiers, int clicks, bool dragged) const
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent(source, {x, y}, modifiers, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                            &component, juce::Time::getCurrentTime(), downPosition, downTime, clicks, dragged);
}

void Mouse::down(float x, float y, juce::ModifierKeys modifiers, int clicks)
{
    // Set before the event is built, because event reads downPosition and downTime; otherwise the
    // press would carry the origin of the previous one.
    last = downPosition = {x, y};
    downTime = juce::Time::getCurrentTime();
    clickCount = clicks;
    component.mouseDown(event(x, y, modifiers.withFlags(juce::ModifierKeys::leftButtonModifier), clicks, false));
}

void Mouse::drag(float x, float y, juce::ModifierKeys modifiers)
{
    last = {x, y};
    component.mouseDrag(event(x, y, modifiers.withFlags(juce::ModifierKeys::leftButtonModifier), clickCount, true));
}

void Mouse::up(float x, float y, juce::ModifierKeys modifiers)
{
    // Stored first, because the dragged flag below compares it with the press position. A press at
    // 2 and release at 6 counts as dragged; a release back at the press point does not, even after
    // drags in between.
    last = {x, y};
    // The framework reports the button that was released among the modifiers of an up event.
    component.mouseUp(
        event(x, y, modifiers.withFlags(juce::ModifierKeys::leftButtonModifier), clickCount, downPosition != last));
}

void Mouse::click(float x, float y, juce::ModifierKeys modifiers, int clicks)
{
    down(x, y, modifiers, clicks);
    // Reuses the click count stored by down, so the second release of a double click also reports
    // 2.
    up(x, y, modifiers);
}

void Mouse::doubleClick(float x, float y, juce::ModifierKeys modifiers)
{
    click(x, y, modifiers, 1);
    click(x, y, modifiers, 2);
}

void Mouse::wheel(float x, float y, float deltaY, bool reversed, juce::ModifierKeys modifiers)
{
    last = {x, y};
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    // Unlike a press or drag, a wheel event gets no button added to its modifiers.
    component.mouseWheelMove(event(x, y, modifiers, 1, false), details);
}

juce::Image paintComponent(juce::Component& component, float scale)
{
    const auto bounds = component.getLocalBounds();
    // A 10 by 5 component at scale 2 gives a 20 by 10 image, cleared to transparent before
    // painting.
    juce::Image image(juce::Image::ARGB, juce::roundToInt(static_cast<float>(bounds.getWidth()) * scale),
                      juce::roundToInt(static_cast<float>(bounds.getHeight()) * scale), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    // The true makes painting ignore the component's own alpha level.
    component.paintEntireComponent(g, true);
    return image;
}

void runDispatchLoopUntil(int milliseconds)
{
    jassert(juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}
} // namespace testing_support
