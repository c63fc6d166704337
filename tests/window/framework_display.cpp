// The framework's X11 declarations (its display).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "framework_display.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <poll.h>

namespace window_test
{
namespace
{
Display* frameworkDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}
} // namespace

void FrameworkDisplay::readIntoTheQueue()
{
    // False keeps the events that arrive in the queue; True would discard them and leave
    // eventsQueued nothing to count.
    XSync(frameworkDisplay(), False);
}

int FrameworkDisplay::eventsQueued()
{
    return XEventsQueued(frameworkDisplay(), QueuedAlready);
}

bool FrameworkDisplay::becomesReadable(int timeoutMs)
{
    pollfd connection{ConnectionNumber(frameworkDisplay()), POLLIN, 0};
    // A timeout (0) and an error (-1) both answer false, as do events already read into the queue.
    return poll(&connection, 1, timeoutMs) > 0;
}
} // namespace window_test
