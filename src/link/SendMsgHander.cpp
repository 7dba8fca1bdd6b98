/*
 * Builds the editor's outgoing messages and sends them on. Most are assembled in a byte array from
 * records copied byte for byte, then queued in CPackTrans as read or write packets. The software
 * jump and raw SysEx go straight to MIDIManager instead. The singleton owns a SendMsgThread whose
 * timer calls CPackTrans::pump on each tick. Only write operations given a non-zero caller id can
 * get a merge id; every other message is queued with 0.
 */
#include "link/SendMsgHander.h"

#include "link/MIDIManager.h"
#include "link/ZRMIDIDeviceManager.h"

#include <cstdio>

SendMsgHander* SendMsgHander::instance = nullptr;

namespace
{
using ByteArray = juce::Array<juce::uint8>;

// Copies the struct's memory as it is, so the bytes sent follow the record's in-memory layout and
// the host byte order; no field is converted.
template <typename Record>
void appendBytes (ByteArray& out, const Record& r)
{
    out.addArray (reinterpret_cast<const juce::uint8*> (&r), (int) sizeof (Record));
}

/** Appends the first length bytes of the caller's array; positions past its end give 0. */
void appendCallerBytes (ByteArray& out, const ByteArray& bytes, int length)
{
    // A length of zero or less appends nothing. A longer length pads: a 3-byte array with length 5
    // gives its 3 bytes, then 0, 0.
    for (int i = 0; i < length; ++i)
        out.add (i < bytes.size() ? bytes.getUnchecked (i) : juce::uint8 (0));
}

void queue (const ByteArray& message, juce::uint8 packType, juce::uint32 mergeId)
{
    CPackTrans::getInstance()->queueMessage (message, message.size(), packType, mergeId);
}

void appendAddress (ByteArray& out, int location, int patchIndex)
{
    PresetAddressRecord a;
    // Both values are cast to 16 bits, so anything outside 0 to 65535 wraps.
    a.location = (uint16_t) location;
    a.patchIndex = (uint16_t) patchIndex;
    addressRecordToBytes (out, a);
}

void appendRange (ByteArray& out, int first, int second)
{
    PresetRangeRecord r;
    r.first = (uint16_t) first;
    r.second = (uint16_t) second;
    rangeRecordToBytes (out, r);
}

// The request is a header alone, with 0 in its second field and no payload after it.
void queueBareHeader (uint16_t type)
{
    ByteArray m;
    recordHeaderToBytes (m, RecordHeader { type, 0 });
    queue (m, PACK_READ, 0);
}

// User IR and clone info requests share this record with state 1 and differ only in type.
void queueSlotInfoRequest (uint16_t type, int slot)
{
    SlotInfoRecord r;
    r.type = type;
    r.slot = (uint16_t) slot;
    r.state = 1;
    ByteArray m;
    appendBytes (m, r);
    queue (m, PACK_READ, 0);
}
} // namespace

void addressRecordToBytes (ByteArray& out, const PresetAddressRecord& r) { appendBytes (out, r); }
void rangeRecordToBytes (ByteArray& out, const PresetRangeRecord& r)     { appendBytes (out, r); }
void recordHeaderToBytes (ByteArray& out, const RecordHeader& r)         { appendBytes (out, r); }
void drumPlayRecordToBytes (ByteArray& out, const DrumPlayRecord& r)     { appendBytes (out, r); }

// SendMsgThread -----------------------------------------------------------------------------

SendMsgThread::SendMsgThread() : juce::Thread ("") {}

SendMsgThread::~SendMsgThread()
{
    // run() only starts the timer; waiting for it to return is short. A thread killed by
    // force would die inside the framework's timer code.
    stopThread (threadStopWaitMs);
    // The timer is stopped on its own because stopping the thread does not stop a timer the thread
    // started.
    stopTimer();
}

void SendMsgThread::run()
{
    startTimer (10);
}

void SendMsgThread::timerCallback()
{
    CPackTrans::getInstance()->pump();
}

// SendMsgHander -----------------------------------------------------------------------------

SendMsgHander::SendMsgHander()
{
    thread.startThread();
}

SendMsgHander::~SendMsgHander()
{
    thread.stopThread (SendMsgThread::threadStopWaitMs);
    // Cleared only when it points here, so deletion through DeletedAtShutdown also leaves no
    // dangling singleton.
    if (instance == this)
        instance = nullptr;
    thread.stopTimer();
}

SendMsgHander* SendMsgHander::getInstance()
{
    // Creating the handler also starts the send thread, whose run() starts the pump timer.
    if (instance == nullptr)
        instance = new SendMsgHander();
    return instance;
}

SendMsgHander* SendMsgHander::getInstanceWithoutCreating() { return instance; }

void SendMsgHander::deleteInstance()
{
    delete instance;
    instance = nullptr;
}

void SendMsgHander::requestStatus()     { queueBareHeader (REC_STATUS_REQUEST); }
void SendMsgHander::requestGlobalData() { queueBareHeader (REC_GLOBAL_READ_REQUEST); }
void SendMsgHander::requestTempo()      { queueBareHeader (REC_TEMPO); }

void SendMsgHander::closeDevice()
{
    ZRMIDIDeviceManager::getInstance()->closeDevice();
}

// Sends two messages directly, bypassing the queue. The first is a 4-byte notice wrapped by
// buildPacket as a write packet. The second is 12 bytes made from PACKET_SIGNATURE, with a 5-byte
// tail written from byte 7. The second message is also printed in hex, with an extra space before
// byte 8.
void SendMsgHander::softwareJump()
{
    const juce::uint8 jumpNotice[4] = { 0x00, 0x20, 0x00, 0x00 };
    const auto packet = CPackTrans::buildPacket (PACK_WRITE, 4, 0, jumpNotice, 4);
    MIDIManager::getInstance()->sendSysEx (packet.getRawDataPointer(), packet.size());

    juce::uint8 jump[12];
    std::memcpy (jump, PACKET_SIGNATURE, PACKET_SIGNATURE_SIZE);
    const juce::uint8 tail[5] = { 0x12, 0x12, 0x00, 0x20, 0x00 };
    std::memcpy (jump + 7, tail, 5);

    std::printf ("ADDR_SYS_SOFTWARE_JUMP:");
    for (int i = 0; i < 12; ++i)
        std::printf ("%s%02x,", i == 8 ? " " : "", jump[i]);
    std::printf (" \n");

    MIDIManager::getInstance()->sendSysEx (jump, 12);
}

void SendMsgHander::requestDrumPlay()
{
    ByteArray m;
    drumPlayRecordToBytes (m, DrumPlayRecord());
    queue (m, PACK_READ, 0);
}

void SendMsgHander::requestFootswitch (int recordIndex)
{
    FootswitchRecord r;
    r.recordIndex = (uint16_t) recordIndex;
    // Fills 26 bytes from byte offset 24 of the record with 0xFF, so the record must span at least
    // 50 bytes.
    std::memset (reinterpret_cast<juce::uint8*> (&r) + 4 + 20, 0xFF, 26);
    ByteArray m;
    appendBytes (m, r);
    queue (m, PACK_READ, 0);
}

void SendMsgHander::requestUserIrInfo (int slot) { queueSlotInfoRequest (REC_USER_IR_INFO, slot); }
void SendMsgHander::requestCloneInfo (int slot)  { queueSlotInfoRequest (REC_CLONE_INFO, slot); }

void SendMsgHander::requestEditBuffer (int patchIndex)
{
    ByteArray m;
    appendAddress (m, LOCATION_EDIT_BUFFER, patchIndex);
    // The address names the edit buffer. Unlike in requestPatch, the range's first value is 0xFFFF
    // and only the second carries the patch index.
    appendRange (m, 0xFFFF, patchIndex);
    queue (m, PACK_READ, 0);
}

void SendMsgHander::requestPatch (int patchIndex)
{
    ByteArray m;
    appendAddress (m, LOCATION_STORED, patchIndex);
    appendRange (m, patchIndex, patchIndex);
    queue (m, PACK_READ, 0);
}

void SendMsgHander::requestStyleName (int styleIndex)
{
    StyleNameRecord r;
    r.index = (uint16_t) styleIndex;
    ByteArray m;
    appendBytes (m, r);
    queue (m, PACK_READ, 0);
}

void SendMsgHander::sendPatchRecords (const ByteArray& bytes, int length, int patchIndex, int location)
{
    ByteArray m;
    appendAddress (m, location, patchIndex);
    appendCallerBytes (m, bytes, length);
    queue (m, PACK_WRITE, 0);
}

void SendMsgHander::sendPatchRecordsMerged (const ByteArray& bytes, int length, int patchIndex,
                                            int location, int mergeId)
{
    ByteArray m;
    appendAddress (m, location, patchIndex);
    appendCallerBytes (m, bytes, length);
    // The id is taken from the bytes after the first 8, so the one-record check sees the caller's
    // records. Location and patch come from the arguments.
    const auto id = targetMergeId (m.getRawDataPointer() + 8, m.size() - 8, location, patchIndex, mergeId);
    queue (m, PACK_WRITE, id);
}

void SendMsgHander::sendRecords (const ByteArray& bytes, int length, int mergeId)
{
    ByteArray m;
    appendCallerBytes (m, bytes, length);
    // Location -1 means no patch target, so the id's place and patch fields are 0.
    const auto id = targetMergeId (m.getRawDataPointer(), m.size(), -1, 0, mergeId);
    queue (m, PACK_WRITE, id);
}

void SendMsgHander::sendRawSysEx (const ByteArray& bytes, int length)
{
    ByteArray m;
    appendCallerBytes (m, bytes, length);
    // No packet framing is added; the caller's bytes, cut or padded to length, are sent as they
    // are.
    MIDIManager::getInstance()->sendSysEx (m.getRawDataPointer(), m.size());
}

void SendMsgHander::uploadPatch (const ByteArray& bytes, int length, int patchIndex)
{
    ByteArray m;
    appendAddress (m, LOCATION_STORED, patchIndex);
    appendRange (m, patchIndex, patchIndex);
    appendCallerBytes (m, bytes, length);
    queue (m, PACK_WRITE, 0);
}

void SendMsgHander::savePatch (int patchIndex, const juce::String& name)
{
    SavePatchRecord r;
    r.index = (uint16_t) patchIndex;
    writeName16 (r, name);
    ByteArray m;
    appendBytes (m, r);
    queue (m, PACK_WRITE, 0);
}

// Reads the first record's header as three little-endian 16-bit values: type, payload length and
// selector. The payload must cover the whole message, so a second record gives 0. A type below
// 0x4000 fits above bit 18, and a selector of at most 0xFF fits the low byte. For example, type
// 0x0102, payload 4, length 8, selector 3, location 1 and patch 5 give place 2 and 0x040A0503. The
// caller's id is only tested for zero.
juce::uint32 SendMsgHander::targetMergeId (const juce::uint8* message, int length, int location,
                                           int patchIndex, int callerId)
{
    if (callerId == 0 || message == nullptr || length < 6)
        return 0;

    const int type = message[0] | (message[1] << 8);
    const int payload = message[2] | (message[3] << 8);
    const int selector = message[4] | (message[5] << 8);
    if (4 + payload != length || type >= 0x4000 || selector > 0xFF)
        return 0;

    int place = 0;   // 0: no patch; 1: the edit buffer; 2: a stored patch
    if (location >= 0)
    {
        // A location above 1 or an invalid patch index gives 0 instead of a target id.
        if (! isValidPatchIndex (patchIndex) || location > 1)
            return 0;
        place = location + 1;
    }
    else
    {
        patchIndex = 0;
    }

    return (juce::uint32 (type) << 18) | (juce::uint32 (place) << 16)
         | (juce::uint32 (patchIndex) << 8) | juce::uint32 (selector);
}
