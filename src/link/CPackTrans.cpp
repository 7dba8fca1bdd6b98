/*
 * Splits each outgoing message into signed system-exclusive packets that carry every byte as two
 * 4-bit halves, and rebuilds incoming packets into whole messages in a ring of receive slots.
 * queueMessage puts entries on sendQueue under DeliveryLock; each pump call either takes the
 * oldest entry into current or sends its next packet through CMIDIUsbIntf to MIDIManager, with
 * pauses kept by holdBack. Incoming MIDI passes from CMIDIUsbIntf::handleMidiMessage to
 * receiveData, which hands program changes, control changes, firmware and system replies to
 * listeners and passes other signed packets to reassemble. One process-wide instance is created
 * lazily under a static lock.
 */
#include "link/CPackTrans.h"

#include "link/DeliveryLock.h"
#include "link/LinkClock.h"
#include "link/MIDIManager.h"

// Outgoing packets start with these bytes at index 0; incoming ones are matched at index 1, after
// the status byte.
const juce::uint8 PACKET_SIGNATURE[7] = { 0x21, 0x25, 0x7E, 0x54, 0x4B, 0x2D, 0x37 };

namespace
{
juce::CriticalSection& instanceLock()
{
    // As a function-local static, the lock exists before the first getInstance call, however early
    // that is.
    static juce::CriticalSection lock;
    return lock;
}
} // namespace

// COMMIntf / CMIDIUsbIntf ------------------------------------------------------------------

void COMMIntf::addReceiver (COMMReciverListener* receiver)
{
    receivers.add (receiver);
}

void COMMIntf::removeReceiver (COMMReciverListener* receiver)
{
    receivers.remove (receiver);
}

int CMIDIUsbIntf::sendData (const juce::uint8* bytes, int length)
{
    // The byte count is returned as given, whatever the send does.
    MIDIManager::getInstance()->sendMessage (juce::MidiMessage::createSysExMessage (bytes, length));
    return length;
}

void CMIDIUsbIntf::handleMidiMessage (const juce::MidiMessage& message)
{
    const auto* raw = message.getRawData();
    const int size = message.getRawDataSize();
    // raw points into message, so listeners can use the bytes only during this call.
    receivers.call ([raw, size] (COMMReciverListener& r) { r.receiveData (raw, size); });
}

// CPackTrans: singleton --------------------------------------------------------------------

CPackTrans* CPackTrans::instance = nullptr;

CPackTrans::CPackTrans() : slots (new RecvSlot[numRecvSlots])
{
    // A zero totalLength marks a slot free, so zeroing makes every slot free.
    std::memset (slots.get(), 0, sizeof (RecvSlot) * (size_t) numRecvSlots);
    // State 2 means no message in flight, so the first pump takes one from the queue.
    current.state = 2;
    packetBuffer.resize (512);
    // Incoming MIDI now reaches the interface, which hands it to receiveData here.
    MIDIManager::getInstance()->addMessageListener (&usbIntf);
    usbIntf.addReceiver (this);
}

CPackTrans::~CPackTrans()
{
    if (auto* manager = MIDIManager::getInstanceWithoutCreating())
        manager->removeMessageListener (&usbIntf);
    usbIntf.removeReceiver (this);

    const juce::ScopedLock sl (instanceLock());
    // Only the singleton clears the static pointer, so the next getInstance builds a new one.
    if (instance == this)
        instance = nullptr;
}

CPackTrans* CPackTrans::getInstance()
{
    const juce::ScopedLock sl (instanceLock());
    if (instance == nullptr)
        instance = new CPackTrans();
    return instance;
}

CPackTrans* CPackTrans::getInstanceWithoutCreating()
{
    const juce::ScopedLock sl (instanceLock());
    return instance;
}

void CPackTrans::deleteInstance()
{
    delete getInstanceWithoutCreating();
}

// Drops queued and in-flight sends and all partial receives; the queue is emptied only if
// DeliveryLock is obtained.
void CPackTrans::resetState()
{
    clearSendQueue();
    current = PackEntry();
    current.state = 2;
    holding = false;
    std::memset (slots.get(), 0, sizeof (RecvSlot) * (size_t) numRecvSlots);
    currentSlot = 0;
}

void CPackTrans::addListener (MIDIReciverListener* listener)
{
    receivers.add (listener);
}

void CPackTrans::removeListener (MIDIReciverListener* listener)
{
    receivers.remove (listener);
}

// Send side --------------------------------------------------------------------------------

int CPackTrans::queueMessage (const juce::Array<juce::uint8>& data, int totalLength,
                              juce::uint8 packType, juce::uint32 mergeId)
{
    // The length travels as 14 bits: a longer message would arrive as a wrong one.
    if (totalLength < 0 || totalLength > PACK_MAX_MESSAGE || totalLength > data.size())
        return -1;

    // Returns -1 for a bad length or when the lock cannot be taken, 0 once queued. The entry is
    // built before the lock, so only the list change runs under it.
    PackEntry entry;
    entry.totalLength = (juce::uint16) totalLength;
    entry.sent = 0;
    entry.state = 0;
    entry.data.addArray (data.getRawDataPointer(), totalLength);
    entry.packType = packType;
    entry.mergeId = mergeId;

    const DeliveryLock lock;
    if (! lock.isLocked())
        return -1;

    // The queue entry at index 0 is never replaced. Example: queue [A id5, B id5, C id7] plus new
    // D id5: i=2 skips C, i=1 removes B, giving [A, C, D].
    if (mergeId != 0 && sendQueue.size() > 1)
    {
        for (int i = sendQueue.size(); --i >= 1;)
        {
            if (sendQueue.getReference (i).mergeId == mergeId)
            {
                sendQueue.remove (i);
                break;
            }
        }
    }
    sendQueue.add (std::move (entry));
    return 0;
}

// The pauses on the wire (5 ms after a full packet but a message's first and after a
// message's last packet, 1000 ms more after a message of several packets) are kept by holding
// back the pump's next steps rather than by sleeping: the pump runs on the message thread, and
// the record parser on the MIDI input thread waits for the message-manager lock, so a sleeping
// message thread would stall every incoming record and the window. The unit sees the same
// timing either way.
void CPackTrans::holdBack (int milliseconds)
{
    // Pauses requested while a hold is active add up from its start: 1000 then 5 ms yield one hold
    // of 1005 ms.
    if (! holding)
    {
        holding = true;
        holdUntilMs = LinkClock::get().nowMs();
    }
    holdUntilMs += milliseconds;
}

bool CPackTrans::isHoldingBack() const
{
    // Reports false once the time has passed, even before pump clears the flag.
    return holding && LinkClock::get().nowMs() < holdUntilMs;
}

void CPackTrans::pump()
{
    if (holding)
    {
        if (LinkClock::get().nowMs() < holdUntilMs)
            return;
        holding = false;
    }

    // States 0 (new) and 1 (part sent) each send one packet per call. After the last packet the
    // state becomes 2, so one more call after the pause takes the next message.
    if (current.state == 0 || current.state == 1)
    {
        current.state = 1;
        if (sendPacket (current) == 0)
        {
            current.state = 2;
            holdBack (5);
        }
    }
    else
    {
        takeNextMessage();
    }
}

// Same layout as sendPacket: 12-byte header, then each byte as high half and low half. Example:
// totalLength 300 gives 44 and 2; byte 0xA7 gives 0x0A then 0x07.
juce::Array<juce::uint8> CPackTrans::buildPacket (juce::uint8 packType, int totalLength, int offset,
                                                  const juce::uint8* data, int count)
{
    juce::Array<juce::uint8> packet;
    packet.ensureStorageAllocated (12 + 2 * count);
    packet.addArray (PACKET_SIGNATURE, PACKET_SIGNATURE_SIZE);
    packet.add (packType);
    packet.add ((juce::uint8) (totalLength & 0x7F));
    packet.add ((juce::uint8) ((totalLength >> 7) & 0x7F));
    packet.add ((juce::uint8) (offset & 0x7F));
    packet.add ((juce::uint8) ((offset >> 7) & 0x7F));
    for (int i = 0; i < count; ++i)
    {
        packet.add ((juce::uint8) (data[i] >> 4));
        packet.add ((juce::uint8) (data[i] & 0x0F));
    }
    return packet;
}

int CPackTrans::sendPacket (PackEntry& entry)
{
    // The buffer is restored to full size on every call before the header is written.
    packetBuffer.resize (512);
    auto* p = packetBuffer.getRawDataPointer();
    std::memcpy (p, PACKET_SIGNATURE, PACKET_SIGNATURE_SIZE);
    p[7] = entry.packType;
    p[8] = (juce::uint8) (entry.totalLength & 0x7F);
    p[9] = (juce::uint8) ((entry.totalLength >> 7) & 0x7F);

    const int offset = entry.sent;
    const int remaining = (int) entry.totalLength - offset;
    const int count = juce::jmin (remaining, PACK_MAX_DATA);
    p[10] = (juce::uint8) (offset & 0x7F);
    p[11] = (juce::uint8) ((offset >> 7) & 0x7F);
    const auto* source = entry.data.getRawDataPointer() + offset;
    for (int i = 0; i < count; ++i)
    {
        p[12 + 2 * i] = (juce::uint8) (source[i] >> 4);
        p[13 + 2 * i] = (juce::uint8) (source[i] & 0x0F);
    }

    usbIntf.sendData (p, 12 + 2 * count);
    entry.sent = (juce::uint16) (offset + count);

    // More data remains, so 1 is returned and the state stays 1. The first packet of a message is
    // sent without a pause after it.
    if (remaining > PACK_MAX_DATA)
    {
        if (offset != 0)
            holdBack (5);
        return 1;
    }

    // Listeners learn that the whole message went out.
    const int sent = entry.sent, total = entry.totalLength;
    receivers.call ([sent, total] (MIDIReciverListener& l) { l.onMessageSent (sent, total); });
    // remaining < total only when earlier packets exist. A three-packet message therefore gets no
    // pause, then 5 ms, then 1000 ms plus pump's 5 ms.
    if (remaining < total)
        holdBack (1000);
    return 0;
}

void CPackTrans::takeNextMessage()
{
    const DeliveryLock lock;
    if (! lock.isLocked() || sendQueue.isEmpty())
        return;

    auto& oldest = sendQueue.getReference (0);
    current.totalLength = oldest.totalLength;
    current.sent = oldest.sent;
    current.state = 0;
    // Swapping moves the bytes into current without copying, before the entry is removed.
    current.data.swapWith (oldest.data);
    current.packType = oldest.packType;
    current.mergeId = 0;
    sendQueue.remove (0);
}

void CPackTrans::clearSendQueue()
{
    const DeliveryLock lock;
    if (lock.isLocked())
        sendQueue.clear();
}

int CPackTrans::getQueueSize() const
{
    // The size is returned whether or not the lock was obtained.
    const DeliveryLock lock;
    return sendQueue.size();
}

// Receive side -----------------------------------------------------------------------------

bool CPackTrans::hasSignature (const juce::uint8* bytes, int length)
{
    // Offset 1 skips the status byte that leads each incoming message.
    return length >= 1 + PACKET_SIGNATURE_SIZE
        && std::memcmp (bytes + 1, PACKET_SIGNATURE, PACKET_SIGNATURE_SIZE) == 0;
}

void CPackTrans::receiveData (const juce::uint8* bytes, int length)
{
    if (bytes == nullptr || length < 1)
        return;

    const int status = bytes[0];
    if (status >= 0xC0 && status <= 0xCF)
    {
        receivers.call ([=] (MIDIReciverListener& l) { l.onProgramChange (bytes, length); });
    }
    else if (status >= 0xB0 && status <= 0xBF)
    {
        receivers.call ([=] (MIDIReciverListener& l) { l.onControlChange (bytes, length); });
    }
    else if (status >= 0xF0)
    {
        // Firmware messages and system replies are caught here, so they never reach the receive
        // slots.
        if (length >= 3 && bytes[1] == 0x7E && bytes[2] == 0x48)
        {
            receivers.call ([=] (MIDIReciverListener& l) { l.onFirmwareMessage (bytes, length); });
        }
        else if ((length == 15 || length == 16) && hasSignature (bytes, length)
                 && bytes[9] == 0x12 && bytes[10] == 0 && bytes[11] == 0 && bytes[12] == 0)
        {
            receivers.call ([=] (MIDIReciverListener& l) { l.onSystemReply (bytes, length); });
        }
        else
        {
            reassemble (bytes, length);
        }
    }
}

void CPackTrans::reassemble (const juce::uint8* bytes, int length)
{
    // Only signed packets are ours: another device's system-exclusive message on the same
    // port must neither cancel the queue nor be taken for records.
    if (length < 9 || ! hasSignature (bytes, length))
        return;

    // On receive, index 8 is the packet type, one place later than in the outgoing buffer.
    if (bytes[8] == PACK_CANCEL)
    {
        clearSendQueue();
        return;
    }

    // 14 is the 13-byte header plus one trailing byte that is not read as data. Example: length 20
    // gives count 3, from halves at indices 13 to 18.
    if (length < 14)
        return;
    for (int i = 9; i <= 12; ++i)
        if (bytes[i] > 0x7F)
            return;

    // Two 7-bit bytes form each 14-bit value: bytes[11]=5 and bytes[12]=1 give offset 133.
    const int offset = bytes[12] * 128 + bytes[11];
    const int total = bytes[10] * 128 + bytes[9];
    const int count = (length - 14) / 2;

    for (int i = 0; i < 2 * count; ++i)
        if (bytes[13 + i] > 0x0F)
            return;

    auto* slot = &slots[currentSlot];
    // A packet continues the slot only when its offset equals the bytes already received and its
    // total matches.
    if (offset == slot->received && total == slot->totalLength)
    {
        // continues the current message
    }
    else if (offset != 0)
    {
        return;
    }
    else
    {
        // A first packet carrying more than its stated total is dropped.
        if (count > total)
            return;

        // Only the current slot can be continued: a message still open there is abandoned
        // now, so its slot is free again.
        if (slot->totalLength != 0)
        {
            slot->received = 0;
            slot->totalLength = 0;
        }

        const auto now = LinkClock::get().secondsSinceEpoch();
        // The current slot was emptied just above, so the search finds at least that slot on its
        // last probe.
        const int index = nextFreeSlot (currentSlot);
        if (index < 0)
            return;
        currentSlot = (juce::uint8) index;
        slot = &slots[currentSlot];
        slot->received = 0;
        slot->totalLength = (juce::uint16) total;
        slot->startTime = now;
    }

    // A packet that carries more than the message still lacks is dropped whole.
    if (slot->received + count > slot->totalLength || slot->received + count > (int) sizeof (slot->data))
        return;

    auto* target = slot->data + slot->received;
    for (int i = 0; i < count; ++i)
        target[i] = (juce::uint8) ((bytes[13 + 2 * i] << 4) | bytes[14 + 2 * i]);
    slot->received = (juce::uint16) (slot->received + count);

    // Listeners get a pointer into the slot, which is reused afterward, so they must copy the
    // bytes during the call.
    if (slot->received == slot->totalLength)
    {
        const auto* data = slot->data;
        receivers.call ([data, total] (MIDIReciverListener& l) { l.onMessage (data, total); });
        slot->totalLength = 0;
        slot->received = 0;
    }
}

// Probes the slots after currentIndex in ring order; the last probe wraps to currentIndex itself.
// Returns the first free index, or -1.
int CPackTrans::nextFreeSlot (int currentIndex)
{
    const auto now = LinkClock::get().secondsSinceEpoch();
    for (int probe = 1; probe <= numRecvSlots; ++probe)
    {
        const int index = (currentIndex + probe) % numRecvSlots;
        if (slots[(size_t) index].totalLength == 0)
            return index;

        auto& currentSlotRef = slots[(size_t) currentIndex];
        // Each busy probe also checks the slot at currentIndex: once it is more than 600 seconds
        // old it is cleared, and the last probe can return it.
        if ((juce::uint32) (now - currentSlotRef.startTime) > 600u)
        {
            currentSlotRef.received = 0;
            currentSlotRef.totalLength = 0;
            currentSlotRef.startTime = now;
        }
    }
    return -1;
}
