#pragma once

// Shared helpers of the link tests: a clock the test moves, recorders for what the link
// reports, and a rig that connects the link to the virtual unit and tears it down again.

#include "link/CPackTrans.h"
#include "link/DeliveryLock.h"
#include "link/LinkClock.h"
#include "link/MIDIManager.h"
#include "link/ZRMIDIDeviceManager.h"
#include "controls/ViewHelpers.h"
#include "virtual_unit/VirtualUnit.h"
#include "virtual_unit/VirtualUnitPorts.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace link_test
{
using vu::Bytes;

/** A clock that only moves when told; sleeping moves it at once. */
class ManualClock : public LinkClock
{
public:
    juce::int64 nowMs() override                { return ms.load(); }
    juce::uint32 secondsSinceEpoch() override   { return seconds.load(); }
    void sleepMs (int milliseconds) override    { advanceMs (milliseconds); }

    void advanceMs (juce::int64 delta)          { ms += delta; }
    void advanceSeconds (juce::uint32 delta)    { seconds += delta; }

private:
    std::atomic<juce::int64> ms { 5'000'000 };
    std::atomic<juce::uint32> seconds { 1'700'000'000u };
};

/** Records what the packet layer reports, from any thread. */
class RecordingReceiver : public MIDIReciverListener
{
public:
    /** Handles each message under the delivery lock, as the record parser does. */
    void setLockLikeParser (bool shouldLock) { lockMessages = shouldLock; }

    void onProgramChange (const juce::uint8* b, int n) override   { add (programChanges, b, n); }
    void onControlChange (const juce::uint8* b, int n) override   { add (controlChanges, b, n); }
    void onSystemReply (const juce::uint8* b, int n) override     { add (systemReplies, b, n); }
    void onFirmwareMessage (const juce::uint8* b, int n) override { add (firmware, b, n); }

    void onMessage (const juce::uint8* data, int totalLength) override
    {
        if (lockMessages)
        {
            const DeliveryLock lock;
            if (! lock.isLocked())
                return;
            add (messages, data, totalLength);
            return;
        }
        add (messages, data, totalLength);
    }

    void onMessageSent (int sent, int total) override
    {
        const std::lock_guard<std::mutex> l (mutex);
        sentReports.push_back ({ sent, total });
    }

    std::vector<Bytes> getMessages() const        { return copy (messages); }
    std::vector<Bytes> getSystemReplies() const   { return copy (systemReplies); }
    std::vector<Bytes> getFirmware() const        { return copy (firmware); }
    std::vector<Bytes> getProgramChanges() const  { return copy (programChanges); }
    std::vector<Bytes> getControlChanges() const  { return copy (controlChanges); }
    std::vector<std::pair<int, int>> getSentReports() const
    {
        const std::lock_guard<std::mutex> l (mutex);
        return sentReports;
    }
    void clear()
    {
        const std::lock_guard<std::mutex> l (mutex);
        messages.clear();
        systemReplies.clear();
        firmware.clear();
        programChanges.clear();
        controlChanges.clear();
        sentReports.clear();
    }

    size_t messageCount() const
    {
        const std::lock_guard<std::mutex> l (mutex);
        return messages.size();
    }

private:
    void add (std::vector<Bytes>& to, const juce::uint8* b, int n)
    {
        const std::lock_guard<std::mutex> l (mutex);
        to.emplace_back (b, b + n);
    }

    std::vector<Bytes> copy (const std::vector<Bytes>& from) const
    {
        const std::lock_guard<std::mutex> l (mutex);
        return from;
    }

    std::atomic<bool> lockMessages { false };
    mutable std::mutex mutex;
    std::vector<Bytes> messages, systemReplies, firmware, programChanges, controlChanges;
    std::vector<std::pair<int, int>> sentReports;
};

/** Counts the connection events the editor hears. */
struct DeviceEvents : public MIDIDeviceInterfaceListener
{
    void deviceOpened() override         { ++opened; }
    void deviceClosed() override         { ++closed; }
    void deviceCloseRequested() override { ++closeRequested; }
    std::atomic<int> opened { 0 }, closed { 0 }, closeRequested { 0 };
};

/** Deletes the link's singletons in the order of shut-down, so that the next use starts afresh. */
void resetLinkSingletons();

/** The link wired to a virtual unit with a manual clock; ticks are driven by the test (the
    200 ms timer is stopped). Message boxes are answered and counted. */
class LinkRig
{
public:
    LinkRig();
    ~LinkRig();

    /** One connection tick. */
    void tick (int count = 1);
    int state() const;
    /** Ticks until the unit has answered and the machine is idle; false on time-out. */
    bool connect();
    /** Connects and waits for both replies to the greeting, then clears the receiver. */
    bool connectAndSettle();
    /** Waits until the unit has delivered everything and the editor has handled it. */
    bool settle();
    /** Runs the message loop until the condition holds (at most two seconds). */
    static bool waitFor (const std::function<bool()>& condition, int timeoutMs = 2000);

    CPackTrans& packets() { return *CPackTrans::getInstance(); }
    MIDIUSBFsm& fsm() { return MIDIManager::getInstance()->getFsm(); }

    /** Pumps until the queue and the current message are done; each held-back step moves the
        clock by 1 ms. Returns the clock time at which each MIDI message reached the unit. */
    std::vector<juce::int64> pumpAll (int maxSteps = 100000);

    /** Pumps the queue out and returns the whole messages that reached the unit since the
        last call, each as its packet type, a blank and its bytes in hex. */
    std::vector<std::string> takeSentMessages();

    ManualClock clock;
    vu::VirtualUnit unit;
    vu::VirtualUnitPorts ports { unit };
    DeviceEvents events;
    /** Hears the packet layer from the start to the end of the rig. */
    RecordingReceiver receiver;
    std::vector<AlertRequest> alerts;
};
} // namespace link_test
