#pragma once

// The thread that serves the framework's messages for our VST3 instances while no
// host thread does, compiled into the framework's VST3 wrapper under the name the
// wrapper asks for (plugin/CMakeLists.txt). The wrapper shares one of these
// between its instances, starts it when the last host thread has let go of the
// messages and stops it when a host thread takes them over again.
//
// What matters here is what it leaves out: it never opens the display connection.
// Messages need no display, and a DSP-only instance that held a connection would
// end its host when the display goes away (and reach for display :0 when DISPLAY
// is unset). The first window the host asks for opens the connection on its own
// thread.

namespace juce
{
// One message of the framework's Linux event loop, or none when nothing waits and
// returnIfNoPendingMessages is true; false when there was nothing to dispatch.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);

class MessageThread
{
public:
    MessageThread() { start(); }

    ~MessageThread()
    {
        MessageManager::getInstance()->stopDispatchLoop();
        stop();
    }

    // Starts serving messages; returns once the new thread is the message thread.
    void start()
    {
        loop.startThread(Thread::Priority::high);
        loop.ready.wait(10000);
    }

    // Stops serving messages and waits for the thread to end.
    void stop()
    {
        loop.signalThreadShouldExit();
        loop.stopThread(-1);
    }

    bool isRunning() const noexcept { return loop.isThreadRunning(); }

private:
    struct Loop final : Thread
    {
        Loop() : Thread("Pulsane v3 message thread") {}

        void run() override
        {
            MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            ready.signal();
            while (!threadShouldExit())
                if (!dispatchNextMessageOnSystemQueue(true))
                    Thread::sleep(1);
        }

        WaitableEvent ready;
    };

    Loop loop;

    JUCE_DECLARE_NON_MOVEABLE(MessageThread)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MessageThread)
};
} // namespace juce
