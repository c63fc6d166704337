#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// The framework's event loop handles the display's events when the display's
// connection has something to read. Whatever asks the display a question on
// the message thread outside that handler (the framework's tooltip window asks
// where the pointer is every eighth of a second; its repaint timer looks for
// finished paints) takes the events that came meanwhile into the connection's
// queue, where they wait unseen by the loop until something more arrives. On a
// busy machine such questions take long, and a click, a key or the end of a
// drag can wait for seconds. Called from a timer on the message thread, this
// sends the window an event of no meaning whenever input waits so, which makes
// the connection readable: the loop wakes and handles everything queued. (Xlib
// reads what has come when it flushes the wake, so on a busy machine the wake
// can be read in at once like the rest; input then still waits at the next
// tick, which sends another.)
class QueuedInputWake
{
public:
    // Wakes the loop when events wait in the queue of the window's display
    // (X11; nothing elsewhere). True when it did.
    static bool wakeIfInputWaits(const juce::Component& window);
};
} // namespace morlane
