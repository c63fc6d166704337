/*
 * Runs the JUCE message loop on a thread of its own until a window's host thread takes the job
 * over. The windows count makes the first window stop the thread and the last one start it again.
 */
#include "plugin/shell/plugin_message_thread.h"

namespace juce
{
// The framework's Linux message loop, which its own plug-in wrappers drive the same way.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace morlane
{
PluginMessageThread::PluginMessageThread() : juce::Thread("Pulsane v3 messages")
{
    begin();
}

PluginMessageThread::~PluginMessageThread()
{
    end();
}

void PluginMessageThread::begin()
{
    running.reset();
    startThread(Priority::normal);
    // Waits until run() has become the message thread, but for 10 seconds at most; begin() then
    // returns either way.
    running.wait(10000);
}

void PluginMessageThread::end()
{
    if (!isThreadRunning())
        return;
    // The exit flag must be set before the waking message is posted, or the loop could handle the
    // message and go back to sleep.
    signalThreadShouldExit();
    // Wakes the loop, which sleeps until a message arrives.
    juce::MessageManager::callAsync([] {});
    stopThread(-1);
}

void PluginMessageThread::hostTakesOver()
{
    // The own thread is stopped before the caller claims the role, so the two never dispatch
    // together.
    if (windows++ == 0)
        end();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void PluginMessageThread::hostHandsBack()
{
    if (--windows == 0)
        begin();
}

void PluginMessageThread::dispatchPending()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

PluginMessageThread::HostRunsMessages::HostRunsMessages(PluginMessageThread& messageThread) : thread(messageThread)
{
    thread.hostTakesOver();
}

PluginMessageThread::HostRunsMessages::~HostRunsMessages()
{
    thread.hostHandsBack();
}

void PluginMessageThread::run()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    running.signal();
    while (!threadShouldExit())
        juce::dispatchNextMessageOnSystemQueue(false);
}
} // namespace morlane
