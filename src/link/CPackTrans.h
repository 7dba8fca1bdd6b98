#pragma once

#include "link/MIDIUSBFsm.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

/** The packet type, the byte after the signature. */
enum PackType
{
    PACK_CANCEL = 0x03,  // from the unit: drop every queued outgoing message
    PACK_READ   = 0x11,
    PACK_WRITE  = 0x12
};

/** Data bytes a packet carries at most. */
constexpr int PACK_MAX_DATA = 183;
/** The longest message: its length travels as a 14-bit value. */
constexpr int PACK_MAX_MESSAGE = 16383;
/** "!%~TK-7", after the F0 of every packet and system message. */
extern const juce::uint8 PACKET_SIGNATURE[7];
constexpr int PACKET_SIGNATURE_SIZE = 7;

/** Hands on the raw bytes of each received MIDI message (status byte first; system-exclusive
    messages with F0 and F7). */
class COMMReciverListener
{
public:
    virtual void receiveData (const juce::uint8* bytes, int length) { juce::ignoreUnused (bytes, length); }
    virtual ~COMMReciverListener() = default;
};

/** The transport under the packet layer. */
class COMMIntf
{
public:
    virtual ~COMMIntf() = default;
    /** Sends the bytes between F0 and F7 of one packet; returns the count sent. */
    virtual int sendData (const juce::uint8* bytes, int length) = 0;

    void addReceiver (COMMReciverListener* receiver);
    void removeReceiver (COMMReciverListener* receiver);

protected:
    ListenerArray<COMMReciverListener> receivers;
};

/** What the packet layer reports. Every operation has an empty default. */
class MIDIReciverListener
{
public:
    virtual ~MIDIReciverListener() = default;
    virtual void onProgramChange (const juce::uint8* bytes, int length) { juce::ignoreUnused (bytes, length); }
    virtual void onControlChange (const juce::uint8* bytes, int length) { juce::ignoreUnused (bytes, length); }
    /** A whole message; the data is valid only during the call. */
    virtual void onMessage (const juce::uint8* data, int totalLength) { juce::ignoreUnused (data, totalLength); }
    /** The reply to the software-state query (15 or 16 bytes with F0 and F7). */
    virtual void onSystemReply (const juce::uint8* bytes, int length) { juce::ignoreUnused (bytes, length); }
    /** A firmware-update message F0 7E 48 ... */
    virtual void onFirmwareMessage (const juce::uint8* bytes, int length) { juce::ignoreUnused (bytes, length); }
    /** The last packet of an outgoing message has been written. */
    virtual void onMessageSent (int sent, int totalLength) { juce::ignoreUnused (sent, totalLength); }
};

/** The USB MIDI transport: packets out through MIDIManager, messages in from the state
    machine. */
class CMIDIUsbIntf : public COMMIntf, public MIDIMessageListener
{
public:
    int sendData (const juce::uint8* bytes, int length) override;
    void handleMidiMessage (const juce::MidiMessage& message) override;
};

/** One queued outgoing message. */
struct PackEntry
{
    juce::uint16 totalLength = 0;
    juce::uint16 sent = 0;
    juce::uint16 state = 0;  // 0 taken, not started; 1 being sent; 2 finished
    juce::Array<juce::uint8> data;
    juce::uint8 packType = 0;
    juce::uint32 mergeId = 0;
};

/** One message being reassembled. */
struct RecvSlot
{
    juce::uint8 data[16384];
    juce::uint16 received;
    juce::uint16 totalLength;  // 0: free
    juce::uint32 startTime;    // whole seconds since 1970
};

/** The packet layer: the send queue and its pump, and the reassembly of received packets. */
class CPackTrans : private juce::DeletedAtShutdown,
                   public COMMReciverListener
{
public:
    static constexpr int numRecvSlots = 64;

    ~CPackTrans() override;

    /** The singleton, created on first use. */
    static CPackTrans* getInstance();
    static CPackTrans* getInstanceWithoutCreating();
    static void deleteInstance();

    /** Queues the first totalLength bytes of the data as one message. A non-zero merge id
        replaces a still-queued message of the same id (never the oldest). Returns 0, or -1
        when the message is refused: a length outside 0 to 16383 or beyond the data. */
    int queueMessage (const juce::Array<juce::uint8>& data, int totalLength, juce::uint8 packType, juce::uint32 mergeId);

    /** One step of the sender: at most one packet, or taking the next message. The pauses
        between packets are kept by holding back the following steps. */
    void pump();
    /** Writes the next packet of an entry; 1 while bytes remain, 0 after the last. */
    int sendPacket (PackEntry& entry);
    /** Moves the oldest queued message into the current entry. */
    void takeNextMessage();
    /** Empties the send queue; the message being sent goes on. */
    void clearSendQueue();

    void receiveData (const juce::uint8* bytes, int length) override;
    /** Adds one data packet to the current slot or starts a new message. */
    void reassemble (const juce::uint8* bytes, int length);
    /** The next free receive slot after the current one, -1 when there is none. */
    int nextFreeSlot (int current);

    /** Back to the state of a fresh layer: empty queue, nothing being sent, no pause, every
        receive slot free. */
    void resetState();

    void addListener (MIDIReciverListener* listener);
    void removeListener (MIDIReciverListener* listener);

    /** The bytes between F0 and F7 of one data packet. */
    static juce::Array<juce::uint8> buildPacket (juce::uint8 packType, int totalLength, int offset,
                                                 const juce::uint8* data, int count);

    int getQueueSize() const;
    const PackEntry& getCurrentEntry() const { return current; }
    /** True while the pump holds back its next step. */
    bool isHoldingBack() const;
    int getCurrentSlotIndex() const { return currentSlot; }
    const RecvSlot& getSlot (int index) const { return slots[(size_t) index]; }
    COMMIntf& getInterface() { return usbIntf; }

private:
    CPackTrans();
    void holdBack (int milliseconds);
    static bool hasSignature (const juce::uint8* bytes, int length);

    juce::Array<juce::uint8> packetBuffer;
    juce::Array<PackEntry> sendQueue;
    PackEntry current;
    ListenerArray<MIDIReciverListener> receivers;
    CMIDIUsbIntf usbIntf;

    std::unique_ptr<RecvSlot[]> slots;
    juce::uint8 currentSlot = 0;

    bool holding = false;
    juce::int64 holdUntilMs = 0;

    static CPackTrans* instance;
};
