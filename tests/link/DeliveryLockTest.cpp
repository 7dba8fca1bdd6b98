// The message-manager lock of the MIDI side gives up instead of waiting forever.
#include "link/DeliveryLock.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
/** Tries the lock once on its own thread and remembers the outcome. */
struct LockingThread : public juce::Thread
{
    LockingThread() : juce::Thread ("delivery lock test") {}

    void run() override
    {
        started = true;
        const DeliveryLock lock;
        outcome = lock.isLocked() ? 1 : 0;
    }

    std::atomic<bool> started { false };
    std::atomic<int> outcome { -1 };
};
} // namespace

TEST (DeliveryLock, GivesUpWhileAnInputIsClosingAndWhenItsThreadMustExit)
{
    EXPECT_TRUE (DeliveryLock().isLocked());  // the message thread holds it at once

    {
        // While closing, an attempt from another thread fails without waiting.
        const DeliveryLock::ScopedClosing closing;
        LockingThread thread;
        thread.startThread();
        EXPECT_TRUE (thread.waitForThreadToExit (2000));
        EXPECT_EQ (0, thread.outcome.load());
    }

    {
        // The message thread does not run its loop here, so the attempt waits until the thread
        // is asked to exit.
        LockingThread thread;
        thread.startThread();
        while (! thread.started)
            juce::Thread::sleep (1);
        juce::Thread::sleep (50);
        EXPECT_EQ (-1, thread.outcome.load());
        EXPECT_TRUE (thread.stopThread (2000));
        EXPECT_EQ (0, thread.outcome.load());
    }

    {
        // With the message loop running, it is taken.
        LockingThread thread;
        thread.startThread();
        const auto deadline = juce::Time::getMillisecondCounter() + 2000;
        while (thread.outcome.load() < 0 && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_EQ (1, thread.outcome.load());
        EXPECT_TRUE (thread.stopThread (2000));
    }
}
