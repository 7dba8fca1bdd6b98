/*
 * Supplies the link's time from the framework clocks unless install has stored another clock in an
 * atomic pointer, which get reads on every call.
 */
#include "link/LinkClock.h"

#include "platform/Platform.h"

#include <atomic>

namespace
{
class SystemClock final : public LinkClock
{
public:
    juce::int64 nowMs() override
    {
        return (juce::int64) juce::Time::getMillisecondCounterHiRes();
    }

    juce::uint32 secondsSinceEpoch() override
    {
        return (juce::uint32) (juce::Time::currentTimeMillis() / 1000);
    }

    void sleepMs (int milliseconds) override
    {
        platform::sleepMs (milliseconds);
    }
};

SystemClock systemClock;
std::atomic<LinkClock*> installedClock { nullptr };
} // namespace

LinkClock& LinkClock::get()
{
    // A null pointer, both at start and after install(nullptr), falls back to the system clock.
    if (auto* clock = installedClock.load())
        return *clock;
    return systemClock;
}

void LinkClock::install (LinkClock* clock)
{
    installedClock.store (clock);
}
