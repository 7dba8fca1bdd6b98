#pragma once

// The record layer of the virtual unit: the unit's patches and global state, kept as raw
// bytes at the offsets of the record tables, independent of the editor's record structures.
// It takes the messages the editor sends (a packet type and a run of records) and answers
// them as the unit does: a read gets the full record asked for, a write is applied, a save
// or upload is confirmed. It can also report changes made on the unit, and be told to
// answer badly.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

namespace virtual_unit
{
using Bytes = std::vector<uint8_t>;

// Little-endian field access on raw bytes.
uint16_t get16 (const uint8_t* p);
uint32_t get32 (const uint8_t* p);
float getF32 (const uint8_t* p);
void put16 (uint8_t* p, uint16_t v);
void put32 (uint8_t* p, uint32_t v);
void putF32 (uint8_t* p, float v);

/** Appends one record: type, payload length, payload. */
void appendRecord (Bytes& out, uint16_t type, const uint8_t* payload, size_t length);
void appendRecord (Bytes& out, uint16_t type, const Bytes& payload);

/** A patch as the unit keeps it: its records back to back (1192 bytes) and the selected
    module, which is not among them. */
struct UnitPatch
{
    // Record offsets in `records` (each record starts with its 4-byte header).
    static constexpr size_t header = 0;                                    // 0x0002, 88
    static constexpr size_t chain = 92;                                    // 0x0008, 16
    static constexpr size_t module (int i) { return 112 + 72 * size_t (i); }  // 0x0014, 68
    static constexpr size_t exp (int k) { return 976 + 16 * size_t (k); }     // 0x000C, 12
    static constexpr size_t quick (int j) { return 1120 + 8 * size_t (j); }   // 0x0010, 4
    static constexpr size_t ctrl (int c) { return 1144 + 12 * size_t (c); }   // 0x000F, 8
    static constexpr size_t size = 1192;

    std::array<uint8_t, size> records {};
    uint8_t selectedModule = 0;

    /** A payload pointer: the record at the given offset, past its header. */
    uint8_t* payload (size_t recordOffset) { return records.data() + recordOffset + 4; }
    const uint8_t* payload (size_t recordOffset) const { return records.data() + recordOffset + 4; }

    /** The unit's empty patch for a location. */
    static UnitPatch empty (int index);
};

struct UnitSlot
{
    std::array<uint8_t, 16> name {};
    uint16_t state = 0;
    uint32_t value = 0;
    Bytes data;
};

class UnitRecords
{
public:
    static constexpr int numPatches = 198;
    static constexpr int numStyles = 20;
    static constexpr int numUserIrs = 15;
    static constexpr int numClones = 10;
    static constexpr int numFootswitches = 3;

    UnitRecords();

    /** Takes one message of the editor (packet type 0x11 read or 0x12 write) and returns the
        messages the unit sends back, in order. */
    std::vector<Bytes> handleMessage (uint8_t packType, const uint8_t* data, size_t size);
    /** Takes one record of a message; the address of a write stays in force for the records
        after it, the address of a read until its range record. */
    std::vector<Bytes> handleRecord (uint8_t packType, uint16_t type, const uint8_t* payload, size_t length);

    // Changes made on the unit; each returns the messages the unit reports them with.
    /** A knob of the edit buffer turned: address (0, current) and the parameter value. */
    std::vector<Bytes> turnKnob (int module, int param, float value);
    /** Another patch selected: system parameter 0. */
    std::vector<Bytes> selectPatch (int index);
    /** A global setting changed on the unit: applied like the editor's own edit and reported
        as a system parameter {selector, value}. */
    std::vector<Bytes> changeSetting (int selector, int value);
    /** A factory reset: progress 0, the state reset, progress 100. */
    std::vector<Bytes> factoryReset();

    /** The answer to a patch read: address (location, index) and the patch's records. */
    Bytes patchMessage (int location, int index) const;

    // Misbehaviour.
    /** Applied to every answer before it leaves; an answer emptied by it is not sent. */
    void setReplyFilter (std::function<void (Bytes&)> filter);
    /** Reads of these record types get no answer. */
    void setUnansweredTypes (std::set<int> types);
    /** How the unit answers a user IR or clone upload that passes its checks. */
    enum class UploadAnswer { accept, refuse, silent };
    std::atomic<UploadAnswer> irUploadAnswer { UploadAnswer::accept };
    std::atomic<UploadAnswer> cloneUploadAnswer { UploadAnswer::accept };

    // State, for tests to read and set. Lock the unit while touching it from outside.
    std::mutex& getLock() { return lock; }
    std::array<UnitPatch, numPatches> stored;
    UnitPatch editBuffer;
    std::array<std::array<uint8_t, 16>, numStyles> styleNames {};
    std::array<uint8_t, 76> systemSettings {};
    std::array<uint8_t, 124> globalEq {};
    std::array<std::array<uint8_t, 46>, numFootswitches> footswitches {};
    std::array<uint8_t, 8> drumSettings {};
    std::array<uint8_t, 6> drumPlay {};
    std::array<uint8_t, 4> tempo {};
    std::array<UnitSlot, numUserIrs> userIrs;
    std::array<UnitSlot, numClones> clones;
    uint16_t helloState = 1, helloVariant = 0;

    /** The patch moves applied (from, to, as received) and the order commits received;
        a commit changes nothing on the unit. */
    std::vector<std::pair<int, int>> moves;
    int orderCommits = 0;

    /** Every message received, with its packet type. */
    std::vector<std::pair<uint8_t, Bytes>> received;

    int currentPatch() const { return get16 (systemSettings.data() + 4); }

    /** Whether 4744 bytes are a clone block's upload form as the unit reads it. */
    static bool isCloneUploadForm (const uint8_t* form);

private:
    void resetState();
    void takeRecord (uint8_t packType, uint16_t type, const uint8_t* payload, size_t length, std::vector<Bytes>& out);
    void applyRecord (uint16_t type, const uint8_t* p, std::vector<Bytes>& out);
    void answerRead (uint16_t type, const uint8_t* p, uint16_t length, std::vector<Bytes>& out);
    UnitPatch* addressedPatch();
    void loadEditBuffer (int index);
    void movePatch (int from, int to);
    void setSystemParam (uint16_t selector, uint16_t value);
    Bytes slotInfo (uint16_t type, int slot) const;
    void finish (std::vector<Bytes>& out);

    mutable std::mutex lock;
    std::function<void (Bytes&)> replyFilter;
    std::set<int> unanswered;

    size_t recordLength = 0;
    int addressLocation = 0, addressIndex = 0;
    int readLocation = -1, readIndex = -1;
};
} // namespace virtual_unit
