/*
 * Sets up the link tests. A global gtest environment gives every test a port provider with no
 * ports, so nothing reaches the system's MIDI service. LinkRig deletes the link's singletons and
 * builds them afresh around a manual clock, the virtual unit's ports, a recorder of alerts, the
 * packet receiver and the event counter. It stops the manager's timer, so connection ticks happen
 * only through tick(). The connect, settle and pump helpers drive the rig, and the destructor
 * undoes each install.
 */
#include "link/LinkTestSupport.h"

#include "harness/Harness.h"
#include "link/RecordTestBytes.h"

#include <gtest/gtest.h>

namespace link_test
{
namespace
{
/** No MIDI ports at all: the default of every test, so that nothing reaches the system's MIDI
    service; link tests put the virtual unit's ports in place. */
class NoMidiPorts final : public MidiPortProvider
{
public:
    juce::Array<MidiPortInfo> getInputs() override  { return {}; }
    juce::Array<MidiPortInfo> getOutputs() override { return {}; }
    std::unique_ptr<MidiInputPort> openInput (const juce::String&, MidiPortInputHandler&) override { return nullptr; }
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String&) override { return nullptr; }
};

struct NoMidiPortsEnvironment final : public ::testing::Environment
{
    void SetUp() override    { MidiPorts::install (&ports); }
    void TearDown() override { MidiPorts::install (nullptr); }
    NoMidiPorts ports;
};

// Registered during static initialisation, so it runs before any test; gtest owns the environment
// and deletes it.
[[maybe_unused]] const auto* const noMidiPortsEnvironment =
    ::testing::AddGlobalTestEnvironment (new NoMidiPortsEnvironment());
} // namespace

void resetLinkSingletons()
{
    // The order of shut-down: the state machine goes with its ports before the packet layer,
    // so that no delivery reaches a deleted layer.
    ZRMIDIDeviceManager::deleteInstance();
    MIDIManager::deleteInstance();
    CPackTrans::deleteInstance();
}

LinkRig::LinkRig()
{
    resetLinkSingletons();
    LinkClock::install (&clock);
    ports.install();
    // Every message box is recorded and answered with 0 at once, so no test blocks on a dialog.
    setAlertResponder ([this] (const AlertRequest& request)
    {
        alerts.push_back (request);
        return 0;
    });

    CPackTrans::getInstance()->addListener (&receiver);
    auto* manager = ZRMIDIDeviceManager::getInstance();
    // The timer is stopped before any test runs, so a tick only happens when a test calls tick().
    MIDIManager::getInstance()->stopTimer();
    manager->addListener (&events);
}

LinkRig::~LinkRig()
{
    resetLinkSingletons();
    ports.uninstall();
    LinkClock::install (nullptr);
    setAlertResponder ({});
}

void LinkRig::tick (int count)
{
    for (int i = 0; i < count; ++i)
        MIDIManager::getInstance()->timerCallback();
}

int LinkRig::state() const
{
    return MIDIManager::getInstance()->getFsm().getState();
}

bool LinkRig::waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    return testing_support::runUntil (condition, timeoutMs);
}

bool LinkRig::connect()
{
    // At most 40 ticks, each followed by up to one second of waiting for idle, so a unit that
    // never answers gives false after about 40 seconds.
    for (int i = 0; i < 40 && state() != FSM_IDLE; ++i)
    {
        tick();
        if (waitFor ([this] { return state() == FSM_IDLE; }, 1000))
            return true;
    }
    return state() == FSM_IDLE;
}

bool LinkRig::connectAndSettle()
{
    // The three steps are chained with &&, so a failed connect skips the waits.
    const bool answered = connect()
        // A loaded machine may see the greeting repeated before the first answer lands.
        && waitFor ([this] { return receiver.messageCount() >= 1 && receiver.getSystemReplies().size() >= 1; })
        && settle();
    // The receiver is cleared whether or not the steps succeeded, so a test starts from an empty
    // record.
    receiver.clear();
    return answered;
}

bool LinkRig::settle()
{
    return waitFor ([this] { return unit.isIdle(); });
}

std::vector<std::string> LinkRig::takeSentMessages()
{
    pumpAll();
    std::vector<std::string> out;
    for (auto& m : unit.receivedMessages())
        out.push_back (std::to_string (m.packetType) + " " + record_test::toHex (m.bytes));
    unit.clearLogs();
    return out;
}

std::vector<juce::int64> LinkRig::pumpAll (int maxSteps)
{
    std::vector<juce::int64> times;
    auto& layer = packets();
    for (int step = 0; step < maxSteps; ++step)
    {
        // The loop ends once nothing is held back, the queue is empty and the current entry is in
        // state 2.
        if (! layer.isHoldingBack() && layer.getQueueSize() == 0 && layer.getCurrentEntry().state == 2)
            break;
        if (layer.isHoldingBack())
        {
            // While the layer holds back, only the manual clock moves by 1 ms; these steps count
            // toward maxSteps without pumping.
            clock.advanceMs (1);
            continue;
        }
        const auto before = unit.editorTraffic().size();
        layer.pump();
        const auto after = unit.editorTraffic().size();
        // Each message that reached the unit during this pump gets the same clock time, so two
        // messages from one pump share a timestamp.
        for (auto i = before; i < after; ++i)
            times.push_back (clock.nowMs());
    }
    return times;
}
} // namespace link_test
