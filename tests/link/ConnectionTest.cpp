// The connection: search by port name, greeting, idle, loss, cool-down and return; open
// failures; close requests; all against the virtual unit.
#include "link/LinkTestSupport.h"

#include "model/ConstVar.h"

#include <gtest/gtest.h>

using namespace link_test;

namespace
{
// The greeting the editor sends on its first opened tick, compared byte for byte with the unit's
// editor traffic.
const Bytes helloBytes { 0xF0, 0x21, 0x25, 0x7E, 0x54, 0x4B, 0x2D, 0x37, 0x11, 0x04, 0x00, 0x00, 0x00,
                         0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7 };
// The state query that follows the greeting in the same tick.
const Bytes stateQueryBytes { 0xF0, 0x21, 0x25, 0x7E, 0x54, 0x4B, 0x2D, 0x37, 0x11, 0x12, 0x00, 0x00, 0x00, 0xF7 };
} // namespace

TEST (Connection, GreetsConnectsLosesAndFindsTheUnitAgain)
{
    LinkRig rig;
    // A silent unit never answers, so the machine cannot leave the opened state while this holds.
    rig.unit.setSilent (true);

    // Nothing goes out before the first tick in the opened state.
    MIDIManager::getInstance()->sendSysEx ("\x01\x02", 2);
    EXPECT_EQ (FSM_SEARCHING, rig.state());

    // The first tick finds the ports and opens them. The greeting and the state query go out
    // together.
    rig.tick();
    EXPECT_EQ (FSM_OPENED, rig.state());
    EXPECT_EQ (1, rig.events.opened.load());
    EXPECT_EQ ((std::vector<Bytes> { helloBytes, stateQueryBytes }), rig.unit.editorTraffic());

    // Unanswered, the greeting goes out again on every tick.
    rig.tick();
    // The second tick repeats both messages, which makes four.
    EXPECT_EQ (4u, rig.unit.editorTraffic().size());
    EXPECT_EQ (FSM_OPENED, rig.state());

    rig.unit.setSilent (false);
    rig.tick();
    // Once the unit answers, the reply arrives on another thread, so the test waits for idle
    // instead of checking at once.
    ASSERT_TRUE (LinkRig::waitFor ([&] { return rig.state() == FSM_IDLE; }));
    // The logs are cleared so that the next check sees only what the three idle ticks send, which
    // is nothing.
    rig.unit.clearLogs();
    rig.tick (3);
    EXPECT_TRUE (rig.unit.editorTraffic().empty());
    EXPECT_EQ (FSM_IDLE, rig.state());
    EXPECT_EQ (1, rig.events.opened.load());

    // Unplugged: closed on the next tick, searching again on the 26th after it.
    rig.ports.unplug();
    rig.tick();
    EXPECT_EQ (FSM_CLOSED, rig.state());
    EXPECT_EQ (1, rig.events.closed.load());
    EXPECT_EQ (0, rig.ports.openInputs() + rig.ports.openOutputs());
    // After closing, 25 more ticks leave it closed, and the 26th tick returns it to searching.
    // While unplugged, searching finds nothing and stays there.
    rig.tick (25);
    EXPECT_EQ (FSM_CLOSED, rig.state());
    rig.tick();
    EXPECT_EQ (FSM_SEARCHING, rig.state());
    rig.tick (3);
    EXPECT_EQ (FSM_SEARCHING, rig.state());

    rig.ports.plug();
    // Reconnecting counts a second open but no second close, and exactly one input and one output
    // are open.
    ASSERT_TRUE (rig.connect());
    EXPECT_EQ (2, rig.events.opened.load());
    EXPECT_EQ (1, rig.events.closed.load());
    EXPECT_EQ (1, rig.ports.openInputs());
    EXPECT_EQ (1, rig.ports.openOutputs());
}

TEST (Connection, GreetingTraceGoesToStandardOutput)
{
    LinkRig rig;
    rig.unit.setSilent (true);
    // The trace goes through stdout, which gtest captures around a single tick.
    testing::internal::CaptureStdout();
    rig.tick();
    const auto out = testing::internal::GetCapturedStdout();
    EXPECT_NE (std::string::npos, out.find ("conectevent event :0\n"));
    EXPECT_NE (std::string::npos, out.find ("set isCanSendUserMsg:1 \n"));
    // The traced hex is the same byte sequence as helloBytes.
    EXPECT_NE (std::string::npos, out.find ("F0,21,25,7E,54,4B,2D,37,11,04,00,00,00,00,01,02,00,00,00,00,00,F7,\n"));
    EXPECT_NE (std::string::npos, out.find ("ADDR_SYS_SOFTWARE_STATE:21,25,7e,54,4b,2d,37,11, 12,00,00,00, \n"));
}

TEST (Connection, FindsPortsByNameOnly)
{
    // Foreign outputs come before the unit's, so outputIndex is where the unit's output should be
    // found, or -1 when it is not found.
    struct NameCase
    {
        juce::StringArray foreignOutputs;
        juce::String unitOutput, unitInput;
        bool found;
        int outputIndex;
    };
    // The lower-case name is not found, and a name with extra text around it is found. An empty
    // input name fails the search even though the output was found at index 0.
    const std::vector<NameCase> cases {
        { {},                            "KTR-450 MIDI 1",     "KTR-450 MIDI 1", true,  0 },
        { { "Synth A" },                 "USB KTR-450 MIDI 2", "KTR-450 MIDI 1", true,  1 },
        { { "Synth A", "Korvalin II" },  "KTR-450 MIDI 1",     "KTR-450 MIDI 1", true,  1 },
        { {},                            "ktr-450 midi 1",     "KTR-450 MIDI 1", false, -1 },
        { { "korvalin ii" },             "",                   "KTR-450 MIDI 1", false, -1 },
        { {},                            "KTR-450 MIDI 1",     "",               false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.unitOutput + " / " + c.foreignOutputs.joinIntoString (","));
        LinkRig rig;
        rig.unit.setSilent (true);
        rig.ports.setForeignPorts ({}, c.foreignOutputs);
        rig.ports.setUnitPortNames (c.unitInput, c.unitOutput);
        auto& pair = rig.fsm().getPortPair();
        EXPECT_EQ (c.found, pair.findPorts());
        EXPECT_EQ (c.outputIndex, pair.getOutputIndex());
        rig.tick();
        // A failed search leaves the machine searching after a tick; a successful one opens it.
        EXPECT_EQ (c.found ? FSM_OPENED : FSM_SEARCHING, rig.state());
    }
}

TEST (Connection, PortThatWillNotOpenClosesQuietlyAndReportsOncePerStreak)
{
    struct FailCase
    {
        bool output, input;
        const char* title;
    };
    // The expected title differs by one character when only the input fails.
    for (const auto& c : { FailCase { true, false, "Open Device error." },
                           FailCase { false, true, "Open Device error" },
                           FailCase { true, true, "Open Device error." } })
    {
        SCOPED_TRACE (c.title);
        LinkRig rig;
        rig.ports.setOpenFailure (c.output, c.input);

        // The failed open closes the machine at once with a single OK box. No open or close event
        // is reported, no port stays open and nothing is sent.
        rig.tick();
        EXPECT_EQ (FSM_CLOSED, rig.state());
        ASSERT_EQ (1u, rig.alerts.size());
        EXPECT_EQ (juce::String (c.title), rig.alerts[0].title);
        EXPECT_EQ (juce::StringArray { "OK" }, rig.alerts[0].buttons);
        EXPECT_EQ (0, rig.events.opened.load());
        EXPECT_EQ (0, rig.events.closed.load());
        EXPECT_EQ (0, rig.ports.openInputs() + rig.ports.openOutputs());
        EXPECT_TRUE (rig.unit.editorTraffic().empty());

        // Cool-down, search, the same failure: no second box.
        rig.tick (26);
        EXPECT_EQ (FSM_SEARCHING, rig.state());
        rig.tick();
        EXPECT_EQ (FSM_CLOSED, rig.state());
        EXPECT_EQ (1u, rig.alerts.size());

        rig.ports.setOpenFailure (false, false);
        // With the failure cleared, a cool-down and then a connect succeed, and the open count
        // reaches 1.
        rig.tick (26);
        ASSERT_TRUE (rig.connect());
        EXPECT_EQ (1, rig.events.opened.load());

        // A new run of failures shows the box again.
        rig.ports.unplug();
        // After unplugging, one tick closes and 26 ticks cool down; the failure that follows
        // starts a new streak and shows a second box.
        rig.tick (27);
        rig.ports.plug();
        rig.ports.setOpenFailure (c.output, c.input);
        rig.tick();
        EXPECT_EQ (FSM_CLOSED, rig.state());
        EXPECT_EQ (2u, rig.alerts.size());
    }
}

namespace
{
/** Closes the link from inside a delivery, while the machine is busy. */
struct CloseInsideDelivery : public MIDIMessageListener
{
    // Records the machine's state while the delivery is in progress, then asks the manager to
    // close from inside the delivery.
    void handleMidiMessage (const juce::MidiMessage&) override
    {
        ++calls;
        stateDuring = MIDIManager::getInstance()->getFsm().getState();
        ZRMIDIDeviceManager::getInstance()->closeDevice();
    }
    // stateDuring stays -1 until the first delivery.
    int calls = 0, stateDuring = -1;
};
} // namespace

TEST (Connection, CloseRequests)
{
    LinkRig rig;
    // The unit is quiet from here on: the deliveries below come from the test thread.
    ASSERT_TRUE (rig.connectAndSettle());
    CloseInsideDelivery closer;
    MIDIManager::getInstance()->addMessageListener (&closer);
    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);

    // Another input's message is not the unit's.
    rig.fsm().handlePortMessage ("foreign-in-0", note);
    EXPECT_EQ (0, closer.calls);

    // Busy: only the request is reported; idle afterwards, closed on the next tick.
    rig.fsm().handlePortMessage (vu::VirtualUnitPorts::inputIdentifier(), note);
    EXPECT_EQ (1, closer.calls);
    EXPECT_EQ (FSM_BUSY, closer.stateDuring);
    EXPECT_EQ (1, rig.events.closeRequested.load());
    EXPECT_EQ (0, rig.events.closed.load());
    EXPECT_EQ (FSM_IDLE, rig.state());
    EXPECT_TRUE (LinkRig::waitFor ([&] { return rig.ports.openInputs() + rig.ports.openOutputs() == 0; }));
    rig.tick();
    EXPECT_EQ (FSM_CLOSED, rig.state());
    EXPECT_EQ (1, rig.events.closed.load());

    // Closed: nothing new is closed or reported.
    ZRMIDIDeviceManager::getInstance()->closeDevice();
    EXPECT_EQ (FSM_CLOSED, rig.state());
    EXPECT_EQ (1, rig.events.closed.load());
    MIDIManager::getInstance()->removeMessageListener (&closer);

    // Idle: closed at once.
    rig.tick (26);
    ASSERT_TRUE (rig.connect());
    ZRMIDIDeviceManager::getInstance()->closeDevice();
    EXPECT_EQ (FSM_CLOSED, rig.state());
    EXPECT_EQ (2, rig.events.closed.load());
}

TEST (Connection, CloseFromInsideADeliveryOnTheInputThread)
{
    // A listener on the MIDI input thread closes the link when the unit sends a program
    // change: the input cannot wait for its own delivery, so it is stopped afterwards.
    struct Closer : public MIDIMessageListener
    {
        void handleMidiMessage (const juce::MidiMessage& m) override
        {
            // Only program changes trigger the close, and the count goes up after closeDevice
            // returns.
            if (m.isProgramChange())
            {
                ZRMIDIDeviceManager::getInstance()->closeDevice();
                ++calls;
            }
        }
        std::atomic<int> calls { 0 };
    } closer;

    LinkRig rig;
    ASSERT_TRUE (rig.connectAndSettle());
    MIDIManager::getInstance()->addMessageListener (&closer);
    // Two program changes are sent, but only one close call and one request are counted.
    rig.unit.sendRaw ({ 0xC0, 0x05 });
    rig.unit.sendRaw ({ 0xC0, 0x06 });
    EXPECT_TRUE (LinkRig::waitFor ([&] { return rig.ports.openInputs() + rig.ports.openOutputs() == 0; }));
    EXPECT_EQ (1, closer.calls.load());
    EXPECT_EQ (1, rig.events.closeRequested.load());
    // The rig waits for the unit to go quiet; the tick after that completes the close.
    EXPECT_TRUE (rig.settle());
    rig.tick();
    EXPECT_EQ (FSM_CLOSED, rig.state());
    MIDIManager::getInstance()->removeMessageListener (&closer);
}

TEST (Connection, EventsAndVariantReachTheListeners)
{
    LinkRig rig;
    auto* manager = ZRMIDIDeviceManager::getInstance();
    // Each of the three counters reaches exactly 1 from these five events.
    for (int event : { 0, 1, 2, 3, -1 })
        manager->connectEvent (event);
    EXPECT_EQ (1, rig.events.opened.load());
    EXPECT_EQ (1, rig.events.closed.load());
    EXPECT_EQ (1, rig.events.closeRequested.load());

    EXPECT_TRUE (manager->isDefaultVariant());
    ConstVar::getInstance()->deviceType = 4;
    // With the device type set to 4, setting variant 5 makes the device type read 9.
    manager->setDeviceVariant (5);
    EXPECT_FALSE (manager->isDefaultVariant());
    EXPECT_EQ (5, manager->getDeviceVariant());
    EXPECT_EQ (9, ConstVar::getInstance()->deviceType.load());
    EXPECT_EQ (juce::String ("KTR-450"), manager->getDeviceModelName());

    // Finding the unit's ports sets the default variant again.
    rig.tick();
    EXPECT_TRUE (manager->isDefaultVariant());
}

TEST (Connection, MachineIgnoresEventsWithoutTransition)
{
    LinkRig rig;
    auto& fsm = rig.fsm();
    const auto message = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    // Named events and arbitrary numbers alike, fired while searching, leave the state unchanged
    // and send nothing.
    for (int event : { (int) EV_SEND, (int) EV_MESSAGE_IN, (int) EV_DONE, (int) EV_CLOSE, 3, 95, 96, 1000, -1 })
        fsm.fireEvent (event, &fsm, const_cast<juce::MidiMessage*> (&message));
    EXPECT_EQ (FSM_SEARCHING, rig.state());
    EXPECT_TRUE (rig.unit.editorTraffic().empty());
}

TEST (Connection, LateOrHeldAnswersKeepTheGreetingGoing)
{
    {
        LinkRig rig;
        rig.unit.holdReplies (true);
        // Held replies keep the machine opened, and each of the three ticks sends the greeting
        // pair, which makes six messages. Once released, the replies bring it to idle with a
        // single open.
        rig.tick (3);
        EXPECT_EQ (FSM_OPENED, rig.state());
        EXPECT_EQ (6u, rig.unit.editorTraffic().size());
        rig.unit.holdReplies (false);
        EXPECT_TRUE (LinkRig::waitFor ([&] { return rig.state() == FSM_IDLE; }));
        EXPECT_EQ (1, rig.events.opened.load());
    }
    {
        // Answers 300 ms late: the machine waits in its opened state until they come.
        LinkRig rig;
        rig.unit.setAnswerDelayMs (300);
        const auto start = juce::Time::getMillisecondCounter();
        rig.tick();
        EXPECT_TRUE (LinkRig::waitFor ([&] { return rig.state() == FSM_IDLE; }));
        // The lower bound is checked at 250 ms, under the 300 ms answer delay.
        EXPECT_GE (juce::Time::getMillisecondCounter() - start, 250u);
    }
}
