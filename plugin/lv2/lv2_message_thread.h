#pragma once

#include <juce_events/juce_events.h>

namespace morlane::lv2
{
// The framework's message thread for LV2 instances: timers, asynchronous updates and the
// window's events run on it. One per loaded module, shared by its instances. It never
// touches the display: the connection to it is opened by the first window, on the host's
// window thread, which runs the messages while a window is open (the host calls the
// window's idle function) and hands them back when the last window closes.
class Lv2MessageThread : private juce::Thread
{
public:
    Lv2MessageThread();
    ~Lv2MessageThread() override;

    // The calling (window) thread runs the messages from now on, through dispatchPending.
    void hostTakesOver();
    // The last window is gone: this thread runs the messages again.
    void hostHandsBack();
    // Runs every message pending, on the host's window thread.
    static void dispatchPending();

private:
    void begin();
    void end();
    void run() override;

    juce::WaitableEvent running;
    int windows = 0; // windows open, counted on the host's window thread
};
} // namespace morlane::lv2
