/*
 * Takes the message-manager lock for the constructing thread unless some input is being closed. A
 * shared registry of waiting locks, guarded by a critical section, lets beginClosing abort every
 * wait in progress, while its counter turns later attempts away.
 */
#include "link/DeliveryLock.h"

namespace
{
struct PendingLocks
{
    juce::CriticalSection guard;
    juce::Array<const juce::MessageManager::Lock*> waiting;
    int closing = 0;
};

PendingLocks& pending()
{
    static PendingLocks instance;
    return instance;
}
} // namespace

DeliveryLock::DeliveryLock()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return;

    // Already held further up this thread: reported as locked, but owns stays false so the
    // destructor does not exit it.
    if (mm->currentThreadHasLockedMessageManager())
    {
        locked = true;
        return;
    }

    auto& p = pending();
    {
        const juce::ScopedLock sl (p.guard);
        if (p.closing > 0)
            return;
        // Registered before waiting, so a beginClosing from here on aborts this wait.
        p.waiting.add (&lock);
    }

    // An abort that came before tryEnter is kept by the lock, so none is lost.
    auto* thread = juce::Thread::getCurrentThread();
    ExitWatch exitWatch (lock);
    if (thread != nullptr)
    {
        thread->addListener (&exitWatch);
        if (thread->threadShouldExit())
            lock.abort();
    }

    locked = owns = lock.tryEnter();

    if (thread != nullptr)
        thread->removeListener (&exitWatch);

    const juce::ScopedLock sl (p.guard);
    p.waiting.removeFirstMatchingValue (&lock);
}

DeliveryLock::~DeliveryLock()
{
    if (owns)
        lock.exit();
}

void DeliveryLock::beginClosing()
{
    auto& p = pending();
    const juce::ScopedLock sl (p.guard);
    ++p.closing;
    for (auto* waiting : p.waiting)
        waiting->abort();
}

void DeliveryLock::endClosing()
{
    auto& p = pending();
    const juce::ScopedLock sl (p.guard);
    --p.closing;
}
