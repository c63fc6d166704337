#pragma once

// The framework's own connection to the X display in this process, for tests
// that set up what its event loop meets. Message thread only.
namespace window_test
{
class FrameworkDisplay
{
public:
    // Reads everything the display has sent into the connection's queue and
    // answers once the display has handled every request (XSync), as the
    // framework does outside its event handler whenever it asks the display
    // a question.
    static void readIntoTheQueue();
    // Events waiting in the connection's queue (without reading any more).
    static int eventsQueued();
    // Whether the connection has something to read within the time (which
    // is what wakes the framework's event loop).
    static bool becomesReadable(int timeoutMs);
};
} // namespace window_test
