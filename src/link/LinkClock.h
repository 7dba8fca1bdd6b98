#pragma once

#include <juce_core/juce_core.h>

/** The time source of the link: the send pump's pacing, the greeting's pause and the ages
    of receive slots. The system clock serves unless another one is installed. */
class LinkClock
{
public:
    virtual ~LinkClock() = default;

    /** Milliseconds on a steady counter. */
    virtual juce::int64 nowMs() = 0;
    /** Whole seconds since 1970-01-01. */
    virtual juce::uint32 secondsSinceEpoch() = 0;
    /** Lets the given time pass (the system clock blocks the calling thread). */
    virtual void sleepMs (int milliseconds) = 0;

    /** The clock in force. */
    static LinkClock& get();
    /** Installs a clock, which the caller keeps alive; nullptr restores the system clock. */
    static void install (LinkClock* clock);
};
