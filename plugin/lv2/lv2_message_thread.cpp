#include "plugin/lv2/lv2_message_thread.h"

namespace juce
{
// The framework's Linux message loop, which its own plug-in wrappers drive the same way.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace morlane::lv2
{
Lv2MessageThread::Lv2MessageThread() : juce::Thread("Pulsane v3 messages")
{
    begin();
}

Lv2MessageThread::~Lv2MessageThread()
{
    end();
}

void Lv2MessageThread::begin()
{
    running.reset();
    startThread(Priority::normal);
    running.wait(10000);
}

void Lv2MessageThread::end()
{
    if (!isThreadRunning())
        return;
    signalThreadShouldExit();
    // Wakes the loop, which sleeps until a message arrives.
    juce::MessageManager::callAsync([] {});
    stopThread(-1);
}

void Lv2MessageThread::hostTakesOver()
{
    if (windows++ == 0)
        end();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void Lv2MessageThread::hostHandsBack()
{
    if (--windows == 0)
        begin();
}

void Lv2MessageThread::dispatchPending()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

void Lv2MessageThread::run()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    running.signal();
    while (!threadShouldExit())
        juce::dispatchNextMessageOnSystemQueue(false);
}
} // namespace morlane::lv2
