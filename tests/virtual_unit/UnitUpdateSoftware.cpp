/*
 * Plays the unit's side of the F0 7E 48 firmware exchange on a VirtualUnit. The constructor sets
 * software state 0 and installs handle as the SysEx handler, and the destructor removes it. For
 * each message, handle logs and counts the command under the mutex, looks up a scripted Action for
 * that occurrence, and checks the message's length and its place in the select, header, data and
 * part end sequence, recording breaches as fault texts. Reassembly state moves only on a normal
 * reply; each part's nibbles become bytes filed by part number at its part end. The accessors
 * return copies under the mutex for comparison with the parts of the expected image.
 */
#include "virtual_unit/UnitUpdateSoftware.h"

#include <algorithm>

namespace virtual_unit
{
namespace
{
constexpr std::uint8_t F0 = 0xF0, F7 = 0xF7, id1 = 0x7E, id2 = 0x48;
constexpr std::uint8_t ack = 0x7F, nak = 0x7E;
constexpr std::uint8_t stillWorkingCommand = 0x03, abortCommand = 0x06;

// Reads a little-endian word and gives 0 when the four bytes would pass the end of b; partsOf then
// skips that entry as empty.
std::uint32_t le32 (const Bytes& b, std::size_t at)
{
    if (at + 4 > b.size())
        return 0;
    return std::uint32_t (b[at]) | (std::uint32_t (b[at + 1]) << 8) | (std::uint32_t (b[at + 2]) << 16)
           | (std::uint32_t (b[at + 3]) << 24);
}

/** Eight nibbles, most significant first. */
std::uint32_t nibbles32 (const Bytes& b, std::size_t at)
{
    // Reads b[at] .. b[at + 7] without checking the size. The part header code calls it only after
    // checking for 21 bytes, so offsets 4 and 12 stay in range.
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 8; ++i)
        v = (v << 4) | (b[at + i] & 0x0F);
    return v;
}
} // namespace

// The handler captures this, so the object must stay alive while the handler is installed; the
// destructor clears it.
UnitUpdateSoftware::UnitUpdateSoftware (vu::VirtualUnit& u, int size) : unit (u), packetSize (size)
{
    unit.setSoftwareState (0);
    unit.setSysExHandler ([this] (vu::VirtualUnit& target, const Bytes& midi) { handle (target, midi); });
}

UnitUpdateSoftware::~UnitUpdateSoftware()
{
    unit.setSysExHandler ({});
}

void UnitUpdateSoftware::setExpectedImage (const Bytes& frmwImage)
{
    const std::lock_guard<std::mutex> lock (mutex);
    image = frmwImage;
}

void UnitUpdateSoftware::setPacketSize (int size)
{
    const std::lock_guard<std::mutex> lock (mutex);
    packetSize = size;
}

void UnitUpdateSoftware::setStartReplyLength (int length)
{
    const std::lock_guard<std::mutex> lock (mutex);
    startReplyLength = length;
}

void UnitUpdateSoftware::setStillWorkingReplies (int count)
{
    const std::lock_guard<std::mutex> lock (mutex);
    stillWorking = count;
}

// Rules are appended and actionFor takes the first match, so an earlier rule wins where ranges
// overlap. Example: script (data, 3, Action::reject, 2) rejects the third and fourth data packets.
void UnitUpdateSoftware::script (Command command, int first, Action action, int times)
{
    const std::lock_guard<std::mutex> lock (mutex);
    rules.push_back ({ command, first, times, action });
}

Bytes UnitUpdateSoftware::reply (std::uint8_t command, std::uint8_t status)
{
    return { F0, id1, id2, command, status, F7 };
}

// An occurrence without a matching rule gets the normal reply.
UnitUpdateSoftware::Action UnitUpdateSoftware::actionFor (std::uint8_t command, int occurrence) const
{
    for (const auto& r : rules)
        if (r.command == command && occurrence >= r.first && occurrence < r.first + r.times)
            return r.action;
    return Action::reply;
}

void UnitUpdateSoftware::fault (const std::string& text)
{
    faultList.push_back (text);
}

// reject answers with status 7E under the received command. dropOff disconnects the unit instead
// of answering, and stall sends nothing.
void UnitUpdateSoftware::answer (vu::VirtualUnit& target, Action action, const Bytes& normal, std::uint8_t command)
{
    switch (action)
    {
        case Action::reply:
        case Action::hold:    target.sendRaw (normal); break;
        case Action::reject:  target.sendRaw (reply (command, nak)); break;
        case Action::abort:   target.sendRaw ({ F0, id1, id2, abortCommand, F7 }); break;
        case Action::dropOff: target.setConnected (false); break;
        case Action::stall:   break;
    }
}

void UnitUpdateSoftware::handle (vu::VirtualUnit& target, const Bytes& midi)
{
    // Messages shorter than 5 bytes, with other id bytes, or not ending in F7 are dropped before
    // the lock, so they are neither logged nor counted.
    if (midi.size() < 5 || midi[1] != id1 || midi[2] != id2 || midi.back() != F7)
        return;

    // Replies are gathered in toSend while the mutex is held and sent only after it is released.
    std::vector<Bytes> toSend;
    Action action;
    Bytes normal;
    const std::uint8_t command = midi[3];
    {
        const std::lock_guard<std::mutex> lock (mutex);
        log.push_back (command);
        if (command != data)
            messageLog.emplace_back (midi.begin() + 1, midi.end() - 1);
        // Counts start at 1, matching the occurrence numbers given to script.
        const int occurrence = ++counts[command];
        action = actionFor (command, occurrence);
        if (action == Action::hold)
        {
            // Answered as usual, but nothing leaves the unit until the test lets it.
            target.holdReplies (true);
            action = Action::reply;
        }

        switch (command)
        {
            case start:
            {
                // The start reply is F0 7E 48 01, then the bytes 0 .. 31, then the packet size as
                // (size >> 4) & 7F and size & 0F, then F7: 39 bytes in all. Example: a size of 128
                // gives 08 00.
                normal = { F0, id1, id2, start };
                for (int i = 0; i < 32; ++i)
                    normal.push_back (std::uint8_t (i & 0x7F));
                normal.push_back (std::uint8_t ((packetSize >> 4) & 0x7F));
                normal.push_back (std::uint8_t (packetSize & 0x0F));
                normal.push_back (F7);
                // A length from 1 to 38 keeps that many bytes and forces F7 into the last one; 0,
                // or 39 and more, leaves the reply whole.
                if (startReplyLength > 0 && startReplyLength < (int) normal.size())
                {
                    normal.resize ((std::size_t) startReplyLength);
                    normal.back() = F7;
                }
                // A start clears the part selection, the filed parts and the finished flag for a
                // new exchange.
                selectedPart = -1;
                selectAwaitsHeader = false;
                filed.clear();
                done = false;
                break;
            }

            case partSelect:
            {
                // A select is F0 7E 48 7F part F7. A wrong length, or a part other than 0, 1, 2 or
                // 16, is noted as a fault but still gets an ack.
                if (midi.size() != 6)
                    fault ("part select of " + std::to_string (midi.size()) + " bytes");
                const int part = midi.size() > 5 ? midi[4] : -1;
                if (part != 0 && part != 1 && part != 2 && part != 16)
                    fault ("part select names part " + std::to_string (part));
                // Two selects in a row with no header or part end between them count as a fault.
                if (selectAwaitsHeader)
                    fault ("part select " + std::to_string (part) + " after a part select with no header or part end");
                // Only a normally answered select moves the state, so after a rejected or silent
                // select the previous state stays in force for the resend.
                if (action == Action::reply)
                {
                    selectedPart = part;
                    selectAwaitsHeader = true;
                    headerSeen = false;
                    nibbles.clear();
                    nextPacket = 0;
                }
                normal = reply (command, ack);
                break;
            }

            case partHeader:
            {
                // A header is 4 bytes, 8 length nibbles, 8 packet count nibbles and F7, 21 bytes
                // in all. Any other length is refused with 7E and leaves the state alone.
                if (midi.size() != 21)
                {
                    fault ("part header of " + std::to_string (midi.size()) + " bytes");
                    normal = reply (command, nak);
                    break;
                }
                if (selectedPart < 0)
                    fault ("part header without a part select");
                if (headerSeen)
                    fault ("second part header for part " + std::to_string (selectedPart));
                const auto length = nibbles32 (midi, 4);
                const auto count = nibbles32 (midi, 12);
                // The count must equal the length divided by the packet size, rounded up, since
                // each packet carries packetSize bytes as 2 * packetSize nibbles. Example: 300
                // bytes at size 128 gives (600 + 255) / 256 = 3.
                if (packetSize > 0 && count != (2 * length + 2 * (std::uint32_t) packetSize - 1) / (2 * (std::uint32_t) packetSize))
                    fault ("part header packet count " + std::to_string (count) + " for " + std::to_string (length) + " bytes");
                if (action == Action::reply)
                {
                    // A selected part that is empty gets no header: this one belongs to the
                    // next part with data.
                    selectedPart = partWithDataFrom (selectedPart);
                    // With no expected image set, partWithDataFrom keeps the selected part.
                    selectAwaitsHeader = false;
                    headerSeen = true;
                    partLength = length;
                    partPacketCount = count;
                    nibbles.clear();
                    nextPacket = 0;
                }
                normal = reply (command, ack);
                break;
            }

            case data:
            {
                // Each data packet is logged and its index kept, even a faulty one.
                dataLog.emplace_back (midi.begin() + 1, midi.end() - 1);
                indices.push_back (midi.size() > 4 ? midi[4] : -1);
                const std::size_t count = 2 * (std::size_t) std::max (packetSize, 0);
                // A packet is F0 7E 48 04, an index, 2 * packetSize nibbles, two sum nibbles and
                // F7, so count + 8 bytes: 264 bytes for size 128.
                bool good = midi.size() == count + 8 && headerSeen;
                if (! headerSeen)
                    fault ("data packet without a part header");
                else if (! good)
                    fault ("data packet of " + std::to_string (midi.size()) + " bytes");
                // Indices wrap at 128. Example: the 130th packet of a part, with nextPacket at
                // 129, must carry index 1.
                if (good && midi[4] != (std::uint8_t) (nextPacket % 128))
                {
                    fault ("data packet index " + std::to_string (midi[4]) + ", expected " + std::to_string (nextPacket % 128));
                    good = false;
                }
                if (good)
                {
                    // The sum of the nibbles, modulo 256, is sent as its high nibble then its low
                    // nibble. A data byte above 0F also fails, and is reported as a checksum
                    // fault.
                    std::uint8_t sum = 0;
                    for (std::size_t i = 0; i < count; ++i)
                    {
                        if (midi[5 + i] > 0x0F)
                            good = false;
                        sum = std::uint8_t (sum + midi[5 + i]);
                    }
                    if (! good || midi[5 + count] != (sum >> 4) || midi[6 + count] != (sum & 0x0F))
                    {
                        fault ("data packet checksum");
                        good = false;
                    }
                }
                // Only accepted, normally answered packets add nibbles and advance the expected
                // index, so a rejected or stalled packet must come again with the same index.
                if (good && action == Action::reply)
                {
                    nibbles.insert (nibbles.end(), midi.begin() + 5, midi.begin() + 5 + (long) count);
                    ++nextPacket;
                }
                normal = reply (command, good ? ack : nak);
                break;
            }

            case partEnd:
            {
                // A part end must be 6 bytes with 7B as its data byte. A malformed one is noted
                // but still acknowledged.
                if (midi.size() != 6 || midi[4] != 0x7B)
                    fault ("malformed part end");
                if (action == Action::reply)
                    selectAwaitsHeader = false;
                if (headerSeen && action == Action::reply)
                {
                    if ((std::uint32_t) nextPacket != partPacketCount)
                        fault ("part " + std::to_string (selectedPart) + " ended after " + std::to_string (nextPacket)
                               + " of " + std::to_string (partPacketCount) + " packets");
                    // The nibbles past 2 * partLength are filler and must all be 0F. Example: 300
                    // bytes in 3 packets of size 128 bring 768 nibbles; 600 are kept and 168 are
                    // checked.
                    const std::size_t want = 2 * (std::size_t) partLength;
                    for (std::size_t i = std::min (want, nibbles.size()); i < nibbles.size(); ++i)
                        if (nibbles[i] != 0x0F)
                        {
                            fault ("filling nibble other than 0F");
                            break;
                        }
                    nibbles.resize (std::min (want, nibbles.size()));
                    Bytes bytes;
                    // Nibbles pair high then low into bytes.
                    for (std::size_t i = 0; i + 1 < nibbles.size(); i += 2)
                        bytes.push_back (std::uint8_t (nibbles[i] * 16 + nibbles[i + 1]));
                    // Filing a part a second time is a fault, and the later bytes replace the
                    // earlier ones.
                    if (filed.count (selectedPart) != 0)
                        fault ("part " + std::to_string (selectedPart) + " sent twice");
                    filed[selectedPart] = bytes;
                    // Clearing headerSeen makes any data packet before the next header a fault.
                    headerSeen = false;
                }
                normal = reply (command, ack);
                break;
            }

            case finish:
            {
                // The still-working frames go into toSend before the finish reply, which is
                // appended after the switch, so they arrive first. None are queued under a
                // scripted action.
                if (action == Action::reply)
                    for (int i = 0; i < stillWorking; ++i)
                        toSend.push_back ({ F0, id1, id2, stillWorkingCommand, F7 });
                normal = { F0, id1, id2, finish, 0x01, 0x02, 0x03, 0x04, F7 };
                break;
            }

            case finalMessage:
                if (action == Action::reply)
                {
                    done = true;
                    unit.setSoftwareState (1);
                }
                // On the normal path the final message switches the unit back to software state 1
                // and gets no answer. A scripted action other than reply still goes to answer.
                action = action == Action::reply ? Action::stall : action;  // no answer to it
                break;

            default:
                // An unknown command is noted and left unanswered, whatever the script says.
                fault ("unknown command " + std::to_string (command));
                action = Action::stall;
                break;
        }

        if (action == Action::reply)
            toSend.push_back (normal);
    }

    // Any other action goes to answer, outside the lock like the normal replies.
    if (action == Action::reply)
        for (const auto& m : toSend)
            target.sendRaw (m);
    else
        answer (target, action, normal, command);
}
std::map<int, Bytes> UnitUpdateSoftware::parts() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Copies are returned so callers can compare them while the unit keeps handling messages.
    return filed;
}

std::map<int, Bytes> UnitUpdateSoftware::expectedParts() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return partsOf (image);
}

int UnitUpdateSoftware::partWithDataFrom (int part) const
{
    if (image.empty())
        return part;
    const auto withData = partsOf (image);
    const int order[] = { 0, 1, 2, 16 };
    const auto* at = std::find (std::begin (order), std::end (order), part);
    for (; at != std::end (order); ++at)
        if (withData.count (*at) != 0)
            return *at;
    return part;
}

std::map<int, Bytes> UnitUpdateSoftware::partsOf (const Bytes& frmw)
{
    // The part table at 48 holds parts 0, 16, 1 and 2; offsets count from 48.
    std::map<int, Bytes> result;
    // Entry i is 8 bytes at 48 + 8 * i: an offset counted from 48, then a length, both
    // little-endian. The entries map to parts 0, 16, 1 and 2 in that order; for example, entry 1
    // at bytes 56 .. 63 describes part 16.
    const int tableOrder[] = { 0, 16, 1, 2 };
    for (std::size_t i = 0; i < 4; ++i)
    {
        const std::uint64_t offset = std::uint64_t (le32 (frmw, 48 + 8 * i)) + 48;
        const std::uint64_t length = le32 (frmw, 52 + 8 * i);
        // The 64-bit sum keeps offset + length from wrapping. Empty entries, and entries that run
        // past the image, are left out.
        if (length == 0 || offset + length > frmw.size())
            continue;
        result[tableOrder[i]] = Bytes (frmw.begin() + (long) offset, frmw.begin() + (long) (offset + length));
    }
    return result;
}

bool UnitUpdateSoftware::partsMatchImage() const
{
    // Comparing the maps fails on a missing or extra part as well as on different bytes.
    return parts() == expectedParts();
}

std::vector<std::string> UnitUpdateSoftware::faults() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return faultList;
}

int UnitUpdateSoftware::received (Command command) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    auto found = counts.find (command);
    // A command never received counts 0.
    return found != counts.end() ? found->second : 0;
}

std::vector<std::uint8_t> UnitUpdateSoftware::commandLog() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return log;
}

std::vector<Bytes> UnitUpdateSoftware::controlMessages() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return messageLog;
}

bool UnitUpdateSoftware::finished() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return done;
}

std::vector<int> UnitUpdateSoftware::dataIndices() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return indices;
}

std::vector<Bytes> UnitUpdateSoftware::dataMessages() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return dataLog;
}
} // namespace virtual_unit
