// Closing the link while the unit streams packets on its own thread, with a receiver that
// takes the message-manager lock for every message as the record parser does.
#include "link/LinkTestSupport.h"

#include <gtest/gtest.h>

using namespace link_test;

TEST (CloseWhileStreaming, HundredClosesEachEndWithinASecond)
{
    LinkRig rig;
    auto& receiver = rig.receiver;
    receiver.setLockLikeParser (true);

    vu::Bytes message (2000);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = (juce::uint8) (i * 31);
    rig.unit.startStreaming (message);

    juce::uint32 slowest = 0;
    for (int round = 0; round < 100; ++round)
    {
        SCOPED_TRACE (round);
        if (round > 0)
            rig.tick (26);
        ASSERT_TRUE (rig.connect());

        const auto before = receiver.messageCount();
        ASSERT_TRUE (LinkRig::waitFor ([&] { return receiver.messageCount() > before + 1; }));

        const auto start = juce::Time::getMillisecondCounter();
        ZRMIDIDeviceManager::getInstance()->closeDevice();
        const auto took = juce::Time::getMillisecondCounter() - start;
        slowest = std::max (slowest, took);
        EXPECT_LT (took, 1000u);
        EXPECT_EQ (FSM_CLOSED, rig.state());
        EXPECT_EQ (0, rig.ports.openInputs() + rig.ports.openOutputs());
    }
    rig.unit.stopStreaming();

    // Whatever of the stream arrived, arrived whole (the greeting replies are short).
    int streamed = 0;
    for (const auto& m : receiver.getMessages())
    {
        if (m.size() == 8)
            continue;
        ASSERT_TRUE (m == message) << "a message of " << m.size() << " bytes";
        ++streamed;
    }
    EXPECT_GE (streamed, 100);
    EXPECT_EQ (100, rig.events.closed.load());
    RecordProperty ("slowest_close_ms", (int) slowest);
}
