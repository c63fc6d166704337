#pragma once

#include <juce_events/juce_events.h>

namespace morlane
{
// The framework's message thread for the plug-in's instances in every format: timers,
// asynchronous updates and the window's events run on it. One per loaded module, shared
// by its instances (a SharedResourcePointer); it sleeps until a message arrives. It never
// touches the display: the connection to it is opened by the first window, on the host's
// window thread, which runs the messages while a window is open (each format's window
// calls dispatchPending from the host's loop) and hands them back when the last window
// closes.
class PluginMessageThread : private juce::Thread
{
public:
    PluginMessageThread();
    ~PluginMessageThread() override;

    // The calling (window) thread runs the messages from now on, through dispatchPending.
    void hostTakesOver();
    // The last window is gone: this thread runs the messages again.
    void hostHandsBack();
    // Runs every message pending, on the host's window thread.
    static void dispatchPending();

    // The host's window thread runs the messages while one of these lives.
    class HostRunsMessages
    {
    public:
        explicit HostRunsMessages(PluginMessageThread& thread);
        ~HostRunsMessages();
        HostRunsMessages(const HostRunsMessages&) = delete;
        HostRunsMessages& operator=(const HostRunsMessages&) = delete;

    private:
        PluginMessageThread& thread;
    };

private:
    void begin();
    void end();
    void run() override;

    juce::WaitableEvent running;
    int windows = 0; // windows open, counted on the host's window thread
};
} // namespace morlane
