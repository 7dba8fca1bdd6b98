#pragma once

#include <juce_events/juce_events.h>

/** The framework's message-manager lock for code that runs on the MIDI input thread.

    Closing the link stops the MIDI input on the message thread, and stopping waits for a
    running delivery to return. A delivery that waited for the message-manager lock at that
    moment would wait forever, so while an input is being closed every attempt gives up:
    isLocked() is then false and the caller drops what it was about to do. On the message
    thread the lock is held at once. */
class DeliveryLock
{
public:
    DeliveryLock();
    ~DeliveryLock();

    bool isLocked() const { return locked; }

    /** Marks the start of closing an input: pending and new attempts give up. */
    static void beginClosing();
    /** Marks the end of closing an input. */
    static void endClosing();

    /** Holds beginClosing() to endClosing() for its lifetime. */
    struct ScopedClosing
    {
        ScopedClosing()  { beginClosing(); }
        ~ScopedClosing() { endClosing(); }
    };

private:
    struct ExitWatch : public juce::Thread::Listener
    {
        explicit ExitWatch (const juce::MessageManager::Lock& l) : lock (l) {}
        void exitSignalSent() override { lock.abort(); }
        const juce::MessageManager::Lock& lock;
    };

    juce::MessageManager::Lock lock;
    bool locked = false, owns = false;

    JUCE_DECLARE_NON_COPYABLE (DeliveryLock)
};
