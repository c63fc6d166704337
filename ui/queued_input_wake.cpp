// The framework's X11 declarations (its display and the Xlib functions it loaded).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/queued_input_wake.h"

namespace morlane
{
bool QueuedInputWake::wakeIfInputWaits(const juce::Component& window)
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = window.getPeer();
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return false;
    auto& x11 = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // What is queued already, without reading the connection.
    if (x11.xEventsQueued(display, QueuedAlready) == 0)
        return false;
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
    wake.xclient.message_type = 0; // no atom: the framework passes it over
    wake.xclient.format = 32;
    x11.xSendEvent(display, wake.xclient.window, False, NoEventMask, &wake);
    x11.xFlush(display);
    return true;
#else
    juce::ignoreUnused(window);
    return false;
#endif
}
} // namespace morlane
