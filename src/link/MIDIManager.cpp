/*
 * Runs the connection: each 200 ms timer tick feeds EV_TICK to the state machine and, while the
 * machine sits in FSM_OPENED, sends the hello and then the software-state query. Outgoing messages
 * go through sendMessage, which hands them to the machine as EV_SEND only once the first greeting
 * has set isCanSendUserMsg.
 */
#include "link/MIDIManager.h"

#include "link/CPackTrans.h"
#include "link/LinkClock.h"

#include <cstdio>

MIDIManager* MIDIManager::instance = nullptr;

MIDIManager::MIDIManager() = default;

MIDIManager::~MIDIManager()
{
    stopTimer();
    if (instance == this)
        instance = nullptr;
}

MIDIManager* MIDIManager::getInstance()
{
    if (instance == nullptr)
        instance = new MIDIManager();
    return instance;
}

MIDIManager* MIDIManager::getInstanceWithoutCreating()
{
    return instance;
}

void MIDIManager::deleteInstance()
{
    delete instance;
}

void MIDIManager::startConnectionTimer()
{
    startTimer (200);
}

juce::MidiMessage MIDIManager::makeHello()
{
    const juce::uint8 header[4] = { 0x01, 0x20, 0x00, 0x00 };
    const auto packet = CPackTrans::buildPacket (PACK_READ, 4, 0, header, 4);
    return juce::MidiMessage::createSysExMessage (packet.getRawDataPointer(), packet.size());
}

juce::MidiMessage MIDIManager::makeSoftwareStateQuery()
{
    juce::uint8 bytes[12];
    std::memcpy (bytes, PACKET_SIGNATURE, PACKET_SIGNATURE_SIZE);
    bytes[7] = PACK_READ;
    bytes[8] = 0x12;
    bytes[9] = bytes[10] = bytes[11] = 0x00;
    return juce::MidiMessage::createSysExMessage (bytes, 12);
}

void MIDIManager::timerCallback()
{
    // The tick comes first, so a search that opens the ports on this tick greets on the same tick,
    // and a lost device leaves FSM_OPENED before anything is sent.
    fsm.fireEvent (EV_TICK, &fsm, nullptr);

    // EV_SEND from FSM_OPENED stays there, so the greeting repeats every tick until a received
    // message takes the machine through FSM_BUSY to FSM_IDLE.
    if (fsm.getState() != FSM_OPENED)
        return;

    std::printf ("set isCanSendUserMsg:%d \n", 1);
    fsm.isCanSendUserMsg = true;

    auto hello = makeHello();
    for (int i = 0; i < hello.getRawDataSize(); ++i)
        std::printf ("%02X,", hello.getRawData()[i]);
    std::printf ("\n");
    fsm.fireEvent (EV_SEND, &fsm, &hello);

    // With the system clock this blocks the timer callback for 100 ms between the two messages.
    LinkClock::get().sleepMs (100);

    auto query = makeSoftwareStateQuery();
    // Skips the F0 that createSysExMessage put in front, so the 12 bytes printed are the ones
    // built above.
    const auto* q = query.getRawData() + 1;
    std::printf ("ADDR_SYS_SOFTWARE_STATE:");
    for (int i = 0; i < 12; ++i)
        std::printf (i == 8 ? " %02x," : "%02x,", q[i]);
    std::printf (" \n");
    std::fflush (stdout);
    fsm.fireEvent (EV_SEND, &fsm, &query);
}

void MIDIManager::sendMessage (const juce::MidiMessage& message)
{
    // Before the first greeting the message is dropped without notice; actionSend only copies it,
    // so nothing is written through the const_cast.
    if (fsm.isCanSendUserMsg)
        fsm.fireEvent (EV_SEND, &fsm, const_cast<juce::MidiMessage*> (&message));
}

void MIDIManager::sendSysEx (const void* bytes, int length)
{
    if (bytes == nullptr || length < 0)
        return;
    sendMessage (juce::MidiMessage::createSysExMessage (bytes, length));
}

void MIDIManager::addMessageListener (MIDIMessageListener* listener)    { fsm.addMessageListener (listener); }
void MIDIManager::removeMessageListener (MIDIMessageListener* listener) { fsm.removeMessageListener (listener); }
void MIDIManager::addDeviceListener (MIDIDeviceListener* listener)      { fsm.addDeviceListener (listener); }
void MIDIManager::removeDeviceListener (MIDIDeviceListener* listener)   { fsm.removeDeviceListener (listener); }

void MIDIManager::checkDevicePresent()
{
    if (! fsm.getPortPair().isDevicePresent())
        fsm.fireEvent (EV_DEVICE_LOST, &fsm, nullptr);
}
