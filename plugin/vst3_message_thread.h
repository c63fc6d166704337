#pragma once

// The message thread the framework's VST3 wrapper keeps for its instances, compiled into
// the wrapper in place of the framework's own (plugin/CMakeLists.txt), which opens the
// display connection the moment it starts, window or not: a DSP-only instance then ends
// its host when the display goes away, and with DISPLAY unset it reaches for display :0.
// This one runs the framework's messages the same way and leaves the display to the first
// window, whose thread opens it.

namespace juce
{
// The framework's Linux message loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);

class MessageThread : public Thread
{
public:
    MessageThread() : Thread("JUCE Plugin Message Thread") { start(); }

    ~MessageThread() override
    {
        MessageManager::getInstance()->stopDispatchLoop();
        stop();
    }

    void start()
    {
        startThread(Priority::high);
        // Returns once the new thread is the message thread.
        threadInitialised.wait(10000);
    }

    void stop()
    {
        signalThreadShouldExit();
        stopThread(-1);
    }

    bool isRunning() const noexcept { return isThreadRunning(); }

    void run() override
    {
        MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        threadInitialised.signal();
        while (!threadShouldExit())
            if (!dispatchNextMessageOnSystemQueue(true))
                Thread::sleep(1);
    }

private:
    WaitableEvent threadInitialised;
    JUCE_DECLARE_NON_MOVEABLE(MessageThread)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MessageThread)
};
} // namespace juce
