#pragma once

// The unit's update software: the far side of the firmware exchange F0 7E 48 ... F7. It
// answers the start request with its packet size, acknowledges part selects, part headers,
// data packets and part ends, reassembles each part from the nibbles, and after the final
// message runs its normal software again. Any reply can be scripted to be a rejection,
// silence, an abort or the unit dropping off the cable.

#include "virtual_unit/VirtualUnit.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace virtual_unit
{
using vu::Bytes;

class UnitUpdateSoftware
{
public:
    /** The editor's commands, as the unit reads them. */
    enum Command : std::uint8_t
    {
        start = 0x01,
        partHeader = 0x02,
        data = 0x04,
        partEnd = 0x05,
        finish = 0x07,
        finalMessage = 0x09,
        partSelect = 0x7F
    };

    enum class Action
    {
        reply,    // the normal answer
        reject,   // status 7E (the start request and the finish request are answered as usual)
        stall,    // no answer at all
        abort,    // F0 7E 48 06 F7
        dropOff,  // the unit leaves the cable: it neither hears nor answers any more
        hold      // the normal answer, held with everything after it until the unit's
                  // replies are released (VirtualUnit::holdReplies (false))
    };

    /** Puts the unit into its update software (greeting state 0) and takes its messages. */
    explicit UnitUpdateSoftware (vu::VirtualUnit& unit, int packetSize = 128);
    ~UnitUpdateSoftware();

    /** The image the reassembled parts are checked against. */
    void setExpectedImage (const Bytes& frmwImage);
    /** The packet size the start reply announces (0 is sent as it is). */
    void setPacketSize (int size);
    /** Cuts the start reply to this many bytes (F7 last); 0 keeps the full 39. */
    void setStartReplyLength (int length);
    /** "Still working" replies sent before the finish reply. */
    void setStillWorkingReplies (int count);

    /** The occurrences first .. first + times - 1 (from 1) of the command get the action. */
    void script (Command command, int first, Action action, int times = 1);

    // What happened ---------------------------------------------------------------------------
    /** The reassembled parts by part number, filed when each part end came. */
    std::map<int, Bytes> parts() const;
    /** The parts of the expected image that hold data, by part number. */
    std::map<int, Bytes> expectedParts() const;
    /** True when the unit filed exactly the expected image's non-empty parts, each equal. */
    bool partsMatchImage() const;
    /** Protocol faults the unit saw (bad index, checksum, length, order); empty when none. */
    std::vector<std::string> faults() const;
    /** How often the unit received each command. */
    int received (Command command) const;
    /** The editor's messages in order, as command bytes. */
    std::vector<std::uint8_t> commandLog() const;
    /** Every message but the data packets, in order (without F0 and F7). */
    std::vector<Bytes> controlMessages() const;
    /** The final message came and the unit runs its normal software again. */
    bool finished() const;

    /** The data packets' index bytes in the order received. */
    std::vector<int> dataIndices() const;
    /** The full data messages received (without F0 and F7). */
    std::vector<Bytes> dataMessages() const;

    static Bytes reply (std::uint8_t command, std::uint8_t status);

private:
    void handle (vu::VirtualUnit& unit, const Bytes& midi);
    Action actionFor (std::uint8_t command, int occurrence) const;
    void answer (vu::VirtualUnit& unit, Action action, const Bytes& normal, std::uint8_t command);
    void fault (const std::string& text);
    /** The part a header after the select of this part belongs to: the part itself, or the
        next one in sending order that holds data in the expected image. */
    int partWithDataFrom (int part) const;
    static std::map<int, Bytes> partsOf (const Bytes& image);

    struct Rule
    {
        std::uint8_t command;
        int first, times;
        Action action;
    };

    vu::VirtualUnit& unit;
    mutable std::mutex mutex;
    int packetSize;
    int startReplyLength = 0;
    int stillWorking = 0;
    std::vector<Rule> rules;
    std::map<std::uint8_t, int> counts;
    std::vector<std::uint8_t> log;
    std::vector<std::string> faultList;

    Bytes image;
    int selectedPart = -1;
    bool selectAwaitsHeader = false;
    std::vector<Bytes> messageLog;
    bool headerSeen = false;
    std::uint32_t partLength = 0, partPacketCount = 0;
    int nextPacket = 0;
    Bytes nibbles;
    std::map<int, Bytes> filed;
    std::vector<int> indices;
    std::vector<Bytes> dataLog;
    bool done = false;
};
} // namespace virtual_unit
