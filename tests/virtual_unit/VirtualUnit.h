#pragma once

// A stand-in for the floor unit at the far end of the USB MIDI cable. It shares no code with
// the editor: the packet layout and the records are encoded here from the wire tables, so a
// layout mistake on either side shows up as a failing test.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vu
{
using Bytes = std::vector<std::uint8_t>;

/** Wire facts of the unit, written out here on purpose. */
namespace wire
{
constexpr std::uint8_t sysexStart = 0xF0;
constexpr std::uint8_t sysexEnd = 0xF7;
constexpr std::uint8_t typeRead = 0x11;
constexpr std::uint8_t typeWrite = 0x12;
constexpr std::uint8_t typeCancel = 0x03;
constexpr int bytesPerPacket = 183;
/** "!%~TK-7" */
const Bytes& signature();

/** The packets of one message, each a whole system-exclusive message F0 ... F7. */
std::vector<Bytes> packetize (std::uint8_t packetType, const Bytes& message);
/** One packet with the given header values and data (F0 ... F7). */
Bytes packet (std::uint8_t packetType, int total, int offset, const Bytes& data);

/** A decoded packet. */
struct Packet
{
    std::uint8_t type = 0;
    int total = 0;
    int offset = 0;
    Bytes data;
};
/** Decodes a signed data packet; false for anything else. */
bool decodePacket (const Bytes& midi, Packet& out);

/** Little-endian helpers for records: type, length, payload. */
Bytes record (std::uint16_t type, const Bytes& payload);
std::uint16_t u16 (const Bytes& b, std::size_t at);
void putU16 (Bytes& b, std::size_t at, std::uint16_t value);
} // namespace wire

/** One record the editor sent, as the unit read it. */
struct Record
{
    std::uint8_t packetType = 0;
    std::uint16_t type = 0;
    Bytes payload;
};

/** One whole message the editor sent. */
struct Message
{
    std::uint8_t packetType = 0;
    Bytes bytes;
};

class VirtualUnit
{
public:
    using RecordHandler = std::function<void (VirtualUnit&, const Record&)>;
    using MessageObserver = std::function<void (VirtualUnit&, const Message&)>;
    /** Takes a system-exclusive message from the editor that is not a packet. */
    using SysExHandler = std::function<void (VirtualUnit&, const Bytes&)>;
    /** Receives what the unit sends, on the unit's own thread. */
    using Sink = std::function<void (const Bytes&)>;

    VirtualUnit();
    ~VirtualUnit();

    // Wire ---------------------------------------------------------------------------------
    /** One MIDI message from the editor (system-exclusive ones with F0 and F7). */
    void fromEditor (const Bytes& midi);
    /** Connects the editor's input (owner names it); deliveries run on the unit's thread. */
    void attachSink (Sink sink, const void* owner);
    /** Disconnects the owner's sink, if it is still the connected one; returns when no
        delivery is running any more. */
    void detachSink (const void* owner);

    // Behaviour ----------------------------------------------------------------------------
    void setSilent (bool silent);             // answers nothing
    void setAnswerDelayMs (int milliseconds); // answers late
    void holdReplies (bool hold);             // keeps everything until released
    /** Sends a foreign system-exclusive message after every packet of the unit's own. */
    void setInterleaveForeign (bool interleave);
    /** While unplugged the unit neither sends nor hears anything. */
    void setConnected (bool connected);
    bool isConnected() const { return connected.load(); }

    /** Sends a message of records as packets (type 0x12 unless given). */
    void sendMessage (const Bytes& message, std::uint8_t packetType = wire::typeWrite);
    /** Sends only the first packets of a message, as if the rest got lost. */
    void sendPartialMessage (const Bytes& message, int packets, std::uint8_t packetType = wire::typeWrite);
    /** Sends one MIDI message as given (garbage, crafted packets, program changes, ...). */
    void sendRaw (const Bytes& midi);
    /** The cancel packet: the editor drops its queued messages. */
    void sendCancel();
    /** The foreign system-exclusive messages the unit can interleave. */
    static std::vector<Bytes> foreignSysExMessages();

    /** Sends the message's packets over and over until stopped. */
    void startStreaming (const Bytes& message);
    void stopStreaming();

    // State, held as bytes -----------------------------------------------------------------
    Bytes getState (const std::string& key) const;
    void setState (const std::string& key, const Bytes& value);
    /** 1 normal software, 0 update software. */
    void setSoftwareState (int state);
    void setDeviceVariant (int variant);
    /** The device type of the 16-byte software-state reply; -1 sends the 15-byte form. */
    void setDeviceType (int type);

    /** The handler of a record type, replacing any earlier one; an empty one removes it. */
    void setRecordHandler (std::uint16_t type, RecordHandler handler);
    /** Called after each whole message from the editor, after its records. */
    void setMessageObserver (MessageObserver observer);
    /** The handler of system-exclusive messages without the packet signature; empty removes it. */
    void setSysExHandler (SysExHandler handler);
    /** Adds a record to the answer of the message being handled (sent as one message when
        it ends); outside a message the record is sent at once. */
    void reply (const Bytes& recordBytes);

    // What happened ------------------------------------------------------------------------
    /** Every MIDI message the editor sent while connected, in order. */
    std::vector<Bytes> editorTraffic() const;
    /** The whole messages the editor sent. */
    std::vector<Message> receivedMessages() const;
    /** Packets from the editor the unit could not read. */
    int malformedPackets() const;
    /** Nothing queued, not streaming and no delivery running; everything delivered so far
        has been handled completely by the editor. */
    bool isIdle();
    /** MIDI messages delivered to the editor's input. */
    int deliveredCount() const { return delivered.load(); }
    void clearLogs();

private:
    struct Outgoing
    {
        Bytes midi;
        std::int64_t dueMs = 0;
    };

    static std::int64_t steadyMs();
    void enqueue (const std::vector<Bytes>& midi, bool isAnswer);
    void handlePacket (const wire::Packet& packet);
    void handleMessage (const Message& message);
    void handleStateQuery();
    void run();

    mutable std::mutex stateMutex;
    std::map<std::string, Bytes> state;
    std::map<std::uint16_t, RecordHandler> handlers;
    MessageObserver messageObserver;
    SysExHandler sysExHandler;
    Bytes pendingReply;
    bool inMessage = false;

    std::vector<Bytes> traffic;
    std::vector<Message> messages;
    int malformed = 0;

    // Reassembly of the editor's packets.
    bool assembling = false;
    wire::Packet incoming;

    std::atomic<bool> silent { false }, hold { false }, interleave { false }, connected { true };
    std::atomic<int> answerDelayMs { 0 };
    std::atomic<int> delivered { 0 };
    std::atomic<bool> delivering { false };

    std::mutex queueMutex;
    std::condition_variable queueCondition;
    std::deque<Outgoing> outgoing;
    bool streaming = false;
    std::vector<Bytes> streamPackets;
    std::size_t streamPosition = 0;
    bool quit = false;

    std::mutex sinkMutex;
    Sink sink;
    const void* sinkOwner = nullptr;

    std::thread thread;
};
} // namespace vu
