/*
 * Simulates the far end of a MIDI link for tests. The wire functions build and parse signed
 * system-exclusive packets and little-endian records, and VirtualUnit uses them in both
 * directions. Editor bytes enter through fromEditor, which logs them, routes unsigned sysex to a
 * handler, answers the fixed-size state query, and reassembles packets into messages whose records
 * go to per-type handlers; replies gathered during a message leave as one answer. Everything the
 * unit sends passes through a queue drained by its own thread, which honours due times, holding,
 * streaming and the connected flag before calling the attached sink. stateMutex guards logs, state
 * and handlers, queueMutex guards the queue, streaming and quit, and sinkMutex guards the sink.
 */
#include "virtual_unit/VirtualUnit.h"

#include <chrono>

namespace vu
{
namespace wire
{
// Built once on first use; decodePacket's fixed indices (type at 8, header ending at 12) depend on
// its seven bytes.
const Bytes& signature()
{
    static const Bytes sig { '!', '%', '~', 'T', 'K', '-', '7' };
    return sig;
}

// After F0 and the signature come the type, then total and offset, each as two 7-bit digits low
// first, so 300 becomes 44, 2. Each data byte is split into two nibbles high first, so 171 becomes
// 10, 11, keeping every byte below 0x80 as sysex requires.
Bytes packet (std::uint8_t packetType, int total, int offset, const Bytes& data)
{
    Bytes p { sysexStart };
    p.insert (p.end(), signature().begin(), signature().end());
    p.push_back (packetType);
    p.push_back (std::uint8_t (total % 128));
    p.push_back (std::uint8_t (total / 128));
    p.push_back (std::uint8_t (offset % 128));
    p.push_back (std::uint8_t (offset / 128));
    for (auto byte : data)
    {
        p.push_back (std::uint8_t (byte / 16));
        p.push_back (std::uint8_t (byte % 16));
    }
    p.push_back (sysexEnd);
    return p;
}

// Cuts the message into chunks of bytesPerPacket, each packet carrying the full length and its own
// start offset: 400 bytes give packets of 183, 183 and 34 bytes at offsets 0, 183 and 366. The
// do-while makes an empty message still yield one packet with total 0.
std::vector<Bytes> packetize (std::uint8_t packetType, const Bytes& message)
{
    std::vector<Bytes> packets;
    const int total = (int) message.size();
    int offset = 0;
    do
    {
        const int count = std::min (bytesPerPacket, total - offset);
        Bytes chunk (message.begin() + offset, message.begin() + offset + count);
        packets.push_back (packet (packetType, total, offset, chunk));
        offset += count;
    } while (offset < total);
    return packets;
}

bool decodePacket (const Bytes& midi, Packet& out)
{
    // 14 is the smallest packet: F0, seven signature bytes, type, four header bytes and F7.
    if (midi.size() < 14 || midi.front() != sysexStart || midi.back() != sysexEnd)
        return false;
    if (! std::equal (signature().begin(), signature().end(), midi.begin() + 1))
        return false;
    // Everything between the header and F7 is data as nibble pairs, so an odd count cannot be
    // decoded.
    const std::size_t nibbles = midi.size() - 14;
    if (nibbles % 2 != 0)
        return false;
    // Header and data bytes must be 7-bit; the type byte at index 8 is not checked here.
    for (std::size_t i = 9; i < midi.size() - 1; ++i)
        if (midi[i] > 0x7F)
            return false;
    out.type = midi[8];
    // Reverses the two-digit encoding: 44 + 128 * 2 = 300.
    out.total = midi[9] + 128 * midi[10];
    out.offset = midi[11] + 128 * midi[12];
    out.data.clear();
    for (std::size_t i = 0; i < nibbles; i += 2)
    {
        const auto high = midi[13 + i], low = midi[14 + i];
        // Rejects 7-bit values that are not nibbles, such as 0x20.
        if (high > 15 || low > 15)
            return false;
        out.data.push_back (std::uint8_t (high * 16 + low));
    }
    return true;
}

// Record layout: type and payload length, both 16-bit little-endian, then the payload; type 0x2001
// starts with 01 20. Only the low 16 bits of the length are stored.
Bytes record (std::uint16_t type, const Bytes& payload)
{
    Bytes r (4 + payload.size());
    r[0] = std::uint8_t (type & 0xFF);
    r[1] = std::uint8_t (type >> 8);
    r[2] = std::uint8_t (payload.size() & 0xFF);
    r[3] = std::uint8_t ((payload.size() >> 8) & 0xFF);
    std::copy (payload.begin(), payload.end(), r.begin() + 4);
    return r;
}

// Uses at(), so reading past the end throws std::out_of_range.
std::uint16_t u16 (const Bytes& b, std::size_t at)
{
    return std::uint16_t (b.at (at) | (b.at (at + 1) << 8));
}

// Grows the buffer with zeros when needed, so a value can be written at or past the current end.
void putU16 (Bytes& b, std::size_t at, std::uint16_t value)
{
    if (b.size() < at + 2)
        b.resize (at + 2, 0);
    b[at] = std::uint8_t (value & 0xFF);
    b[at + 1] = std::uint8_t (value >> 8);
}
} // namespace wire

namespace
{
constexpr std::uint16_t helloType = 0x2001;
}

// Default state answers as software state 1, variant 2 and device type 9. The worker thread starts
// last, after state and the greeting handler exist, since run() reads members at once.
VirtualUnit::VirtualUnit()
{
    state["softwareState"] = { 1 };
    state["deviceVariant"] = { 2, 0 };
    state["deviceType"] = { 9 };

    // The greeting: answered with the software state and the device variant.
    handlers[helloType] = [] (VirtualUnit& unit, const Record&)
    {
        // Reads through getState because handlers run without stateMutex held; the payload is
        // software state, 0, variant low, variant high, with 0 for any missing byte.
        const auto softwareState = unit.getState ("softwareState");
        const auto variant = unit.getState ("deviceVariant");
        Bytes payload (4, 0);
        payload[0] = softwareState.empty() ? 0 : softwareState[0];
        payload[2] = variant.size() > 0 ? variant[0] : 0;
        payload[3] = variant.size() > 1 ? variant[1] : 0;
        // Called from inside handleMessage, so the record joins that message's answer instead of
        // going out alone.
        unit.reply (wire::record (helloType, payload));
    };

    thread = std::thread ([this] { run(); });
}

VirtualUnit::~VirtualUnit()
{
    {
        // quit is set under queueMutex so run(), which checks it with that lock held, cannot miss
        // it between its check and its wait.
        const std::lock_guard<std::mutex> lock (queueMutex);
        quit = true;
    }
    queueCondition.notify_all();
    // Joining waits out any delivery in progress, so the sink is not called once destruction
    // finishes.
    thread.join();
}

std::int64_t VirtualUnit::steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

// Editor -> unit ---------------------------------------------------------------------------

void VirtualUnit::fromEditor (const Bytes& midi)
{
    // While unplugged the message is dropped before logging, so traffic records only what was
    // heard.
    if (! connected)
        return;

    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        traffic.push_back (midi);
    }

    // Anything too short to hold a type byte or lacking the signature is not a packet; only
    // messages starting with F0 reach the sysex handler, the rest are only logged.
    if (midi.size() < 9 || midi.front() != wire::sysexStart
        || ! std::equal (wire::signature().begin(), wire::signature().end(), midi.begin() + 1))
    {
        // Copied under the lock and called without it, so the handler can use getState or
        // setSysExHandler without deadlocking on the non-recursive stateMutex.
        SysExHandler handler;
        {
            const std::lock_guard<std::mutex> lock (stateMutex);
            handler = sysExHandler;
        }
        if (handler && ! midi.empty() && midi.front() == wire::sysexStart)
            handler (*this, midi);
        return;
    }

    // System messages: F0, signature, type, a 4-byte address, F7.
    if (midi.size() == 14 && midi[9] == 0x12 && midi[11] == 0x00 && midi[12] == 0x00)
    {
        // A 14-byte system message would also pass decodePacket as an empty data packet, so this
        // test must come first. Only a read of address 12 00 00 00 is answered; other addresses
        // just return.
        if (midi[8] == wire::typeRead && midi[10] == 0x00)
            handleStateQuery();
        return;  // the software jump (address 12 00 20 00) is only logged
    }

    wire::Packet packet;
    // Signed but unreadable messages only raise the malformed count; any reassembly in progress is
    // kept.
    if (! wire::decodePacket (midi, packet))
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        ++malformed;
        return;
    }
    handlePacket (packet);
}

// Offset 0 starts a new message, discarding any unfinished one; every other packet must continue
// exactly where the last ended with the same total and type, or the message is dropped and counted
// malformed.
void VirtualUnit::handlePacket (const wire::Packet& packet)
{
    Message whole;
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        if (packet.offset == 0)
        {
            incoming = { packet.type, packet.total, 0, {} };
            assembling = true;
        }
        else if (! assembling || packet.offset != (int) incoming.data.size()
                 || packet.total != incoming.total || packet.type != incoming.type)
        {
            ++malformed;
            assembling = false;
            return;
        }

        incoming.data.insert (incoming.data.end(), packet.data.begin(), packet.data.end());
        const int have = (int) incoming.data.size();
        // Too much data, or a short packet before the end, ends the message: with total 400, a
        // second packet of 100 bytes leaves 283 < 400 from a chunk other than 183, so it counts as
        // malformed.
        if (have > incoming.total || (have < incoming.total && (int) packet.data.size() != wire::bytesPerPacket))
        {
            ++malformed;
            assembling = false;
            return;
        }
        // Waits for more packets; a total of 0 completes at once as an empty message.
        if (have < incoming.total)
            return;

        assembling = false;
        // Logged while locked, then handled after the lock is released so handlers may use the
        // locking accessors.
        whole = { incoming.type, incoming.data };
        messages.push_back (whole);
    }
    handleMessage (whole);
}

void VirtualUnit::handleMessage (const Message& message)
{
    // A silent unit has still logged the message in handlePacket but runs no handler or observer
    // and answers nothing.
    if (silent)
        return;

    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        // While inMessage is set, reply() collects into pendingReply instead of sending.
        pendingReply.clear();
        inMessage = true;
    }

    std::size_t at = 0;
    const auto& b = message.bytes;
    // Walks records back to back: 01 20 02 00 AA BB yields type 0x2001 with payload AA BB. A
    // record whose length runs past the end stops the walk, and fewer than four trailing bytes are
    // ignored.
    while (at + 4 <= b.size())
    {
        const auto type = wire::u16 (b, at);
        const auto length = wire::u16 (b, at + 2);
        if (at + 4 + length > b.size())
            break;
        Record record { message.packetType, type, Bytes (b.begin() + (long) at + 4, b.begin() + (long) (at + 4 + length)) };
        at += 4 + length;

        // Looked up under the lock, called outside it; record types without a handler are skipped.
        RecordHandler handler;
        {
            const std::lock_guard<std::mutex> lock (stateMutex);
            auto found = handlers.find (type);
            if (found != handlers.end())
                handler = found->second;
        }
        if (handler)
            handler (*this, record);
    }

    MessageObserver observer;
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        observer = messageObserver;
    }
    if (observer)
        observer (*this, message);

    Bytes answer;
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        // The swap takes the collected answer and empties pendingReply; clearing inMessage in the
        // same lock makes later replies go out directly.
        answer.swap (pendingReply);
        inMessage = false;
    }
    if (! answer.empty())
        enqueue (wire::packetize (wire::typeWrite, answer), true);
}

// Answer layout: F0, signature, read type, address 12 00 00 00, software state, optional device
// type, F7, giving 16 bytes, or 15 when deviceType is empty.
void VirtualUnit::handleStateQuery()
{
    if (silent)
        return;
    const auto softwareState = getState ("softwareState");
    const auto deviceType = getState ("deviceType");
    Bytes reply { wire::sysexStart };
    reply.insert (reply.end(), wire::signature().begin(), wire::signature().end());
    reply.insert (reply.end(), { wire::typeRead, 0x12, 0x00, 0x00, 0x00 });
    reply.push_back (softwareState.empty() ? 0 : softwareState[0]);
    if (! deviceType.empty())
        reply.push_back (deviceType[0]);
    reply.push_back (wire::sysexEnd);
    enqueue ({ reply }, true);
}

// Unit -> editor ---------------------------------------------------------------------------

void VirtualUnit::enqueue (const std::vector<Bytes>& midi, bool isAnswer)
{
    // One due time for the whole batch releases all packets of an answer together; run() only
    // checks the front, so anything queued behind a delayed answer waits as well.
    const auto due = steadyMs() + (isAnswer ? answerDelayMs.load() : 0);
    {
        const std::lock_guard<std::mutex> lock (queueMutex);
        for (const auto& m : midi)
        {
            outgoing.push_back ({ m, due });
            // With interleaving, every packet is followed by all the foreign messages, sharing its
            // due time.
            if (interleave)
                for (const auto& foreign : foreignSysExMessages())
                    outgoing.push_back ({ foreign, due });
        }
    }
    queueCondition.notify_all();
}

void VirtualUnit::sendMessage (const Bytes& message, std::uint8_t packetType)
{
    enqueue (wire::packetize (packetType, message), false);
}

// Keeps the first packets, clamped to 0..count: for a 400-byte message, 2 keeps the packets at
// offsets 0 and 183, and a negative count sends nothing.
void VirtualUnit::sendPartialMessage (const Bytes& message, int packets, std::uint8_t packetType)
{
    auto all = wire::packetize (packetType, message);
    all.resize ((std::size_t) std::max (0, std::min (packets, (int) all.size())));
    enqueue (all, false);
}

void VirtualUnit::sendRaw (const Bytes& midi)
{
    // Due at once, with no answer delay and no interleaving; the connected flag is checked only
    // when run() delivers it.
    const std::lock_guard<std::mutex> lock (queueMutex);
    outgoing.push_back ({ midi, steadyMs() });
    queueCondition.notify_all();
}

void VirtualUnit::sendCancel()
{
    // A bare packet with total and offset 0 and no data, 14 bytes long.
    sendRaw (wire::packet (wire::typeCancel, 0, 0, {}));
}

std::vector<Bytes> VirtualUnit::foreignSysExMessages()
{
    return {
        // Another maker's parameter message; its ninth byte is 3.
        { 0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0x03, 0x00, 0xF7 },
        // 16 bytes whose bytes 9 to 12 read 12 00 00 00.
        { 0xF0, 0x41, 0x10, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x01, 0x2A, 0xF7 },
        // Laid out like a packet of a 5-byte message, without the signature.
        { 0xF0, 0x00, 0x21, 0x09, 0x00, 0x00, 0x44, 0x54, 0x12, 0x05, 0x00, 0x00, 0x00,
          0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0xF7 },
        // A near miss of the signature ("!%~TK-8"), otherwise a good packet of 2 bytes.
        { 0xF0, 0x21, 0x25, 0x7E, 0x54, 0x4B, 0x2D, 0x38, 0x12, 0x02, 0x00, 0x00, 0x00,
          0x0A, 0x0B, 0x0C, 0x0D, 0xF7 },
        // A cancel with a near-miss signature.
        { 0xF0, 0x21, 0x25, 0x7E, 0x54, 0x4B, 0x2D, 0x36, 0x03, 0x00, 0x00, 0x00, 0x00, 0xF7 },
    };
}

// Replaces any earlier stream and restarts at its first packet; run() takes stream packets only
// while the queue is empty.
void VirtualUnit::startStreaming (const Bytes& message)
{
    {
        const std::lock_guard<std::mutex> lock (queueMutex);
        streamPackets = wire::packetize (wire::typeWrite, message);
        streamPosition = 0;
        streaming = true;
    }
    queueCondition.notify_all();
}

void VirtualUnit::stopStreaming()
{
    const std::lock_guard<std::mutex> lock (queueMutex);
    // The queue is untouched, and a stream packet already taken is still delivered.
    streaming = false;
}

void VirtualUnit::attachSink (Sink newSink, const void* owner)
{
    {
        const std::lock_guard<std::mutex> lock (sinkMutex);
        // Replaces any sink; the owner lets detachSink ignore a caller whose sink was already
        // replaced.
        sink = std::move (newSink);
        sinkOwner = owner;
    }
    queueCondition.notify_all();
}

// run() holds sinkMutex across each sink call, so acquiring it here returns only after any running
// delivery ends. A different owner's call leaves the current sink attached.
void VirtualUnit::detachSink (const void* owner)
{
    const std::lock_guard<std::mutex> lock (sinkMutex);
    if (sinkOwner != owner)
        return;
    sink = nullptr;
    sinkOwner = nullptr;
}

// Holds queueMutex except while delivering. Each pass takes the front queue item once it is due,
// or else the next stream packet; hold blocks both.
void VirtualUnit::run()
{
    std::unique_lock<std::mutex> lock (queueMutex);
    int sinceRest = 0;
    while (! quit)
    {
        Bytes next;
        bool have = false;
        const auto now = steadyMs();
        if (! hold && ! outgoing.empty())
        {
            if (outgoing.front().dueMs <= now)
            {
                next = std::move (outgoing.front().midi);
                outgoing.pop_front();
                have = true;
            }
            else
            {
                // Sleeps until the front item is due or a notify arrives, then re-evaluates from
                // the top.
                queueCondition.wait_for (lock, std::chrono::milliseconds (outgoing.front().dueMs - now));
                continue;
            }
        }
        else if (! hold && streaming && ! streamPackets.empty())
        {
            next = streamPackets[streamPosition];
            // Wraps around, so the stream repeats until stopStreaming.
            streamPosition = (streamPosition + 1) % streamPackets.size();
            have = true;
        }

        if (! have)
        {
            // Nothing to send: waits for a notify, or 20 ms at most so changes made without one,
            // such as stopStreaming, are still seen.
            queueCondition.wait_for (lock, std::chrono::milliseconds (20));
            continue;
        }

        // Set before unlocking so isIdle, which reads under queueMutex, never sees a popped item
        // with no delivery running.
        delivering = true;
        // Unlocked so the sink can call back into fromEditor and enqueue without deadlocking on
        // queueMutex.
        lock.unlock();
        // While disconnected the item is consumed and discarded, not kept for later.
        if (connected)
        {
            const std::lock_guard<std::mutex> sinkLock (sinkMutex);
            if (sink)
            {
                sink (next);
                ++delivered;
            }
        }
        delivering = false;
        // After every eighth delivery the thread sleeps 1 ms, otherwise it yields, which paces
        // deliveries.
        if (++sinceRest >= 8)
        {
            sinceRest = 0;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        else
        {
            std::this_thread::yield();
        }
        lock.lock();
    }
}

bool VirtualUnit::isIdle()
{
    const std::lock_guard<std::mutex> lock (queueMutex);
    return outgoing.empty() && ! streaming && ! delivering.load();
}

// Behaviour and state ----------------------------------------------------------------------

void VirtualUnit::setSilent (bool s)             { silent = s; }
void VirtualUnit::setAnswerDelayMs (int ms)      { answerDelayMs = ms; }
void VirtualUnit::setInterleaveForeign (bool on) { interleave = on; }
void VirtualUnit::setConnected (bool c)          { connected = c; }

void VirtualUnit::holdReplies (bool h)
{
    hold = h;
    // Wakes run() so releasing a hold delivers due items without waiting out the 20 ms poll.
    queueCondition.notify_all();
}

Bytes VirtualUnit::getState (const std::string& key) const
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    auto found = state.find (key);
    // A missing key gives an empty value, which callers read as 0 or an omitted byte.
    return found != state.end() ? found->second : Bytes();
}

void VirtualUnit::setState (const std::string& key, const Bytes& value)
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    state[key] = value;
}

void VirtualUnit::setSoftwareState (int s)  { setState ("softwareState", { std::uint8_t (s) }); }
// Two bytes, low first: 258 becomes 2, 1; only the low 16 bits are kept.
void VirtualUnit::setDeviceVariant (int v)  { setState ("deviceVariant", { std::uint8_t (v & 0xFF), std::uint8_t ((v >> 8) & 0xFF) }); }

void VirtualUnit::setDeviceType (int type)
{
    // A negative type stores an empty value, which drops the device-type byte from the state
    // answer.
    setState ("deviceType", type < 0 ? Bytes() : Bytes { std::uint8_t (type) });
}

void VirtualUnit::setRecordHandler (std::uint16_t type, RecordHandler handler)
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    // An empty function erases the entry, so that record type is then ignored.
    if (handler)
        handlers[type] = std::move (handler);
    else
        handlers.erase (type);
}

void VirtualUnit::setMessageObserver (MessageObserver observer)
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    messageObserver = std::move (observer);
}

void VirtualUnit::setSysExHandler (SysExHandler handler)
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    sysExHandler = std::move (handler);
}

// Outside a message the record is sent at once as its own write message, with no answer delay.
void VirtualUnit::reply (const Bytes& recordBytes)
{
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        if (inMessage)
        {
            pendingReply.insert (pendingReply.end(), recordBytes.begin(), recordBytes.end());
            return;
        }
    }
    // Outside a message: a report of the unit's own.
    sendMessage (recordBytes);
}

std::vector<Bytes> VirtualUnit::editorTraffic() const
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    // Returns copies so callers can inspect logs while the unit keeps running.
    return traffic;
}

std::vector<Message> VirtualUnit::receivedMessages() const
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    return messages;
}

int VirtualUnit::malformedPackets() const
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    return malformed;
}

void VirtualUnit::clearLogs()
{
    // Reassembly state, the queue and the delivered count are left as they are.
    const std::lock_guard<std::mutex> lock (stateMutex);
    traffic.clear();
    messages.clear();
    malformed = 0;
}
} // namespace vu
