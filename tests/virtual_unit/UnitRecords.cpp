/*
 * Emulates a hardware unit's record protocol: each patch is kept as 1192 raw bytes of back-to-back
 * records, and global state as fixed byte arrays at record offsets. Messages enter through
 * handleMessage or handleRecord, which lock the unit, split out each record and pass it to
 * takeRecord. takeRecord checks the length and then either answers a read (answerRead) or applies
 * a write (applyRecord). Writes address either the edit buffer or a stored patch through
 * addressLocation/addressIndex, which stay set across messages. The on-unit actions (turnKnob,
 * selectPatch, changeSetting, factoryReset) change the same state and build the reports. Every
 * reply list passes through finish, so the reply filter sees all outgoing messages.
 */
#include "virtual_unit/UnitRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace virtual_unit
{
// Fields are little-endian: bytes {0x34, 0x12} read as 0x1234.
uint16_t get16 (const uint8_t* p) { return uint16_t (p[0] | (p[1] << 8)); }
uint32_t get32 (const uint8_t* p) { return uint32_t (p[0]) | (uint32_t (p[1]) << 8) | (uint32_t (p[2]) << 16) | (uint32_t (p[3]) << 24); }
void put16 (uint8_t* p, uint16_t v) { p[0] = uint8_t (v); p[1] = uint8_t (v >> 8); }
void put32 (uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t (v >> (8 * i)); }

// Reinterprets the 32 raw bits as a float through memcpy instead of converting the integer value.
float getF32 (const uint8_t* p)
{
    const uint32_t bits = get32 (p);
    float f;
    std::memcpy (&f, &bits, 4);
    return f;
}

void putF32 (uint8_t* p, float v)
{
    uint32_t bits;
    std::memcpy (&bits, &v, 4);
    put32 (p, bits);
}

// Grows out by a 4-byte header plus the payload and writes in place, so several records can be
// chained into one message.
void appendRecord (Bytes& out, uint16_t type, const uint8_t* payload, size_t length)
{
    const size_t at = out.size();
    out.resize (at + 4 + length);
    put16 (out.data() + at, type);
    // The length field is 16 bits, so a payload must fit in 65535 bytes; the largest record here
    // is 8216.
    put16 (out.data() + at + 2, uint16_t (length));
    if (length > 0)
        std::memcpy (out.data() + at + 4, payload, length);
}

void appendRecord (Bytes& out, uint16_t type, const Bytes& payload)
{
    appendRecord (out, type, payload.data(), payload.size());
}

namespace
{
void writeHeader (uint8_t* at, uint16_t type, uint16_t length)
{
    put16 (at, type);
    put16 (at + 2, length);
}

// Zero-fills the whole field and then copies at most size bytes, so a 16-character name has no
// terminator. "Unit 007" fills 8 bytes and leaves 8 zeros.
void writeName (uint8_t* field, size_t size, const char* text)
{
    std::memset (field, 0, size);
    std::memcpy (field, text, std::min (size, std::strlen (text)));
}

// Payload lengths of the records the unit takes.
int payloadLength (uint16_t type)
{
    // These are minimum payload lengths: takeRecord rejects shorter payloads and unknown types
    // (-1) but accepts longer ones. Zero marks records that carry no payload.
    switch (type)
    {
        case 0x0000: case 0x0001: case 0x0006: case 0x000D: case 0x0010: case 0x0013: case 0x0015:
        case 0x1001: case 0x1008: case 0x100F: case 0x1011: case 0x1016:
        case 0x2001: case 0x2005: case 0x2006: case 0x2007: case 0x2008: case 0x2009:
            return 4;
        case 0x0002: return 88;
        case 0x0005: case 0x000C: return 12;
        case 0x0007: case 0x0009: case 0x000A: case 0x100C: case 0x100D: case 0x1015: case 0x2003:
            return 20;
        case 0x0008: return 16;
        case 0x000B: return 44;
        case 0x000E: case 0x000F: case 0x0016: case 0x1002: case 0x1005: return 8;
        case 0x0014: return 68;
        case 0x1000: return 6;
        case 0x1004: return 124;
        case 0x1007: return 76;
        case 0x1009: case 0x1012: return 24;
        case 0x100A: return 4120;
        case 0x100E: return 46;
        case 0x1013: return 8216;
        case 0x1006: case 0x2000: case 0x2002: return 0;
        default: return -1;
    }
}

// index must be 0..2 because names has three entries. Byte 0 holds the index, bytes 4..19 the
// name, and bytes 20..43 the values 1..24.
void initFootswitch (std::array<uint8_t, 46>& fs, int index)
{
    static const char* names[] = { "Preset", "Stomp", "Mode 3" };
    fs.fill (0);
    put16 (fs.data(), uint16_t (index));
    writeName (fs.data() + 4, 16, names[index]);
    for (int f = 0; f < 24; ++f)
        fs[size_t (20 + f)] = uint8_t (f + 1);
    fs[44] = 0xFF;
    fs[45] = 0xFF;
}
} // namespace

// Lays out the records in the order of the UnitPatch offsets: header at 0 (4+88), chain at 92, 12
// modules from 112 (72 each, ending at 976), 9 expression records from 976 (16 each), 3 quick
// records from 1120 and 4 ctrl records from 1144, ending at 1192.
UnitPatch UnitPatch::empty (int index)
{
    UnitPatch p;
    auto* r = p.records.data();

    writeHeader (r + header, 0x0002, 88);
    auto* h = p.payload (header);
    put16 (h + 0, uint16_t (index));
    put16 (h + 2, 120);   // tempo
    put16 (h + 4, 80);    // volume
    put16 (h + 10, 50);   // loop send
    put16 (h + 12, 50);   // loop return
    char name[17];
    // index 7 gives "Unit 007", which fits the 17-byte buffer with its terminator.
    std::snprintf (name, sizeof (name), "Unit %03d", index);
    writeName (h + 16, 16, name);

    writeHeader (r + chain, 0x0008, 16);
    put16 (p.payload (chain), uint16_t (index));
    p.payload (chain)[2] = 3;
    p.payload (chain)[3] = 9;
    // Chain bytes 4..15 list the modules in order 0..11.
    for (int i = 0; i < 12; ++i)
        p.payload (chain)[4 + i] = uint8_t (i);

    for (int i = 0; i < 12; ++i)
    {
        writeHeader (r + module (i), 0x0014, 68);
        auto* m = p.payload (module (i));
        m[0] = uint8_t (i);
        // Only the last module starts with byte 1 set.
        m[1] = i == 11 ? 1 : 0;
        put16 (m + 2, 15);
        put32 (m + 4, 0);
    }
    for (int k = 0; k < 9; ++k)
    {
        writeHeader (r + exp (k), 0x000C, 12);
        auto* e = p.payload (exp (k));
        // The expression slot is encoded as row in the high nibble and column in the low nibble: k
        // = 5 gives (1 << 4) | 2 = 0x12. applyRecord decodes 0x000C and 0x000E the same way.
        e[0] = uint8_t (((k / 3) << 4) | (k % 3));
        e[1] = 255;
        putF32 (e + 4, 100.0f);
        putF32 (e + 8, 0.0f);
    }
    for (int j = 0; j < 3; ++j)
    {
        writeHeader (r + quick (j), 0x0010, 4);
        p.payload (quick (j))[0] = uint8_t (j);
        p.payload (quick (j))[1] = 255;
        put16 (p.payload (quick (j)) + 2, 255);
    }
    for (int c = 0; c < 4; ++c)
    {
        writeHeader (r + ctrl (c), 0x000F, 8);
        p.payload (ctrl (c))[0] = uint8_t (c);
    }
    return p;
}

UnitRecords::UnitRecords()
{
    resetState();
}

void UnitRecords::resetState()
{
    // Rebuilds every stored patch, name table, global block and slot, then points the edit buffer
    // and write address back at the defaults. The constructor and factoryReset both use it.
    for (int i = 0; i < numPatches; ++i)
        stored[size_t (i)] = UnitPatch::empty (i);

    static const char* styles[] = { "-", "Metal", "Rock", "Blues", "Jazz", "Funk", "Pop",
                                    "Country", "Clean", "Crunch", "Lead", "Acoustic" };
    // Only the first 12 styles get names; the remaining 8 entries up to numStyles are zero-filled.
    for (int s = 0; s < numStyles; ++s)
        writeName (styleNames[size_t (s)].data(), 16, s < 12 ? styles[s] : "");

    // The fill clears offset 4, which holds the current patch. loadEditBuffer below sets it again,
    // so it has to run after this fill.
    systemSettings.fill (0);
    put32 (systemSettings.data(), 0x010200);   // firmware 1.2.0
    put16 (systemSettings.data() + 24, 120);   // global tempo
    put16 (systemSettings.data() + 60, 1);     // global EQ on

    static const float eq[31] = { 1, 19, 0.7f, 1, 20, 0.7f, 0, 1, 100, 0.7f, 0, 1, 500, 0.7f, 0,
                                  1, 1600, 0.7f, 0, 1, 5000, 0.7f, 0, 1, 20000, 0.7f, 0,
                                  1, 20001, 0.7f, 50 };
    // 31 floats of 4 bytes fill exactly the 124-byte globalEq.
    for (int i = 0; i < 31; ++i)
        putF32 (globalEq.data() + 4 * i, eq[i]);

    for (int f = 0; f < numFootswitches; ++f)
        initFootswitch (footswitches[size_t (f)], f);

    drumSettings.fill (0);
    put16 (drumSettings.data() + 2, 120);
    put16 (drumSettings.data() + 4, 50);
    drumPlay.fill (0);
    tempo.fill (0);
    put16 (tempo.data(), 120);

    for (auto& s : userIrs) s = UnitSlot();
    for (auto& s : clones) s = UnitSlot();

    // Selects patch 0 after the stored patches have been rebuilt, so the edit buffer copies the
    // fresh empty patch. Writes go back to the edit buffer (location 0).
    loadEditBuffer (0);
    addressLocation = 0;
    addressIndex = 0;
}

void UnitRecords::loadEditBuffer (int index)
{
    // The current patch number lives in systemSettings at offset 4, where currentPatch reads it.
    // The edit buffer is a copy, so later edits stay out of stored until a 0x2003 save.
    put16 (systemSettings.data() + 4, uint16_t (index));
    editBuffer = stored[size_t (index)];
}

UnitPatch* UnitRecords::addressedPatch()
{
    // Any nonzero location means a stored patch; location 0 means the edit buffer.
    return addressLocation != 0 ? &stored[size_t (addressIndex)] : &editBuffer;
}

void UnitRecords::setReplyFilter (std::function<void (Bytes&)> filter)
{
    std::lock_guard<std::mutex> g (lock);
    replyFilter = std::move (filter);
}

void UnitRecords::setUnansweredTypes (std::set<int> types)
{
    std::lock_guard<std::mutex> g (lock);
    unanswered = std::move (types);
}

void UnitRecords::finish (std::vector<Bytes>& out)
{
    // With no filter the list is returned as is. With a filter, every message is filtered first,
    // and only then are the emptied ones dropped.
    if (! replyFilter)
        return;
    for (auto& m : out)
        replyFilter (m);
    out.erase (std::remove_if (out.begin(), out.end(), [] (const Bytes& m) { return m.empty(); }), out.end());
}

std::vector<Bytes> UnitRecords::handleMessage (uint8_t packType, const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> g (lock);
    // Logs the whole message before parsing, so malformed and unanswered messages still show up in
    // received.
    received.emplace_back (packType, Bytes (data, data + size));

    std::vector<Bytes> out;
    // The read address is cleared for each message, so a range record 0x0001 is answered only
    // after an address record 0x0000 in the same message.
    readLocation = readIndex = -1;
    size_t o = 0;
    while (o + 4 <= size)
    {
        const uint16_t type = get16 (data + o);
        const uint16_t length = get16 (data + o + 2);
        // Parsing stops at the first record whose payload runs past size. Trailing bytes shorter
        // than a header are also ignored.
        if (o + 4 + length > size)
            break;
        takeRecord (packType, type, data + o + 4, length, out);
        o += 4 + size_t (length);
    }
    finish (out);
    return out;
}

std::vector<Bytes> UnitRecords::handleRecord (uint8_t packType, uint16_t type, const uint8_t* payload, size_t length)
{
    // Unlike handleMessage, this does not clear the read address, so an address sent in one call
    // serves a range record in a later call.
    std::lock_guard<std::mutex> g (lock);
    std::vector<Bytes> out;
    takeRecord (packType, type, payload, length, out);
    finish (out);
    return out;
}

void UnitRecords::takeRecord (uint8_t packType, uint16_t type, const uint8_t* payload, size_t length,
                              std::vector<Bytes>& out)
{
    // For example, a write of 0x0005 with 10 bytes is dropped because it needs 12. A read of
    // 0x0005 with 0 bytes passes as a bare read.
    const int expected = payloadLength (type);
    // A read may be a bare header; anything else must carry its full payload.
    const bool bareRead = packType == 0x11 && length == 0;
    if (! bareRead && (expected < 0 || length < size_t (expected)))
        return;
    // Packet types other than 0x11 and 0x12 pass the length check but do nothing.
    if (packType == 0x11)
        answerRead (type, payload, uint16_t (length), out);
    else if (packType == 0x12)
    {
        // Keeps the real payload length, since payloadLength gives only a minimum and the clone
        // upload check needs the exact 8216.
        recordLength = length;
        applyRecord (type, payload, out);
    }
}

// Reads only the first 136 bytes of form; the clone upload passes the start of its data part.
bool UnitRecords::isCloneUploadForm (const uint8_t* form)
{
    // The unit's reading of the cut clone block: tag, sizes, no seal, the pre filter's 128
    // taps first and at most 1024 post-filter taps after them.
    return std::memcmp (form, "KXDA", 4) == 0 && get32 (form + 4) == 4744 && get16 (form + 8) == 0
        && get32 (form + 20) == 4608 && get32 (form + 120) == 0 && get32 (form + 124) == 128
        && get32 (form + 128) == 128 && get32 (form + 132) <= 1024;
}

// A location of 0 sends the edit buffer whatever the index is. A nonzero location indexes stored,
// so index must be below numPatches; answerRead checks this before calling.
Bytes UnitRecords::patchMessage (int location, int index) const
{
    Bytes m;
    uint8_t address[4];
    put16 (address, uint16_t (location));
    put16 (address + 2, uint16_t (index));
    appendRecord (m, 0x0000, address, 4);
    const auto& patch = location != 0 ? stored[size_t (index)] : editBuffer;
    m.insert (m.end(), patch.records.begin(), patch.records.end());
    return m;
}

// The 24-byte payload holds slot, state, the 32-bit value and the 16-byte name. Type 0x1009 reads
// user IRs and any other type reads clones.
Bytes UnitRecords::slotInfo (uint16_t type, int slot) const
{
    const auto& s = type == 0x1009 ? userIrs[size_t (slot)] : clones[size_t (slot)];
    uint8_t p[24] = {};
    put16 (p, uint16_t (slot));
    put16 (p + 2, s.state);
    put32 (p + 4, s.value);
    std::memcpy (p + 8, s.name.data(), 16);
    Bytes m;
    appendRecord (m, type, p, 24);
    return m;
}

void UnitRecords::answerRead (uint16_t type, const uint8_t* p, uint16_t length, std::vector<Bytes>& out)
{
    // The check comes before the switch, so suppressing 0x0000 also leaves the read address unset,
    // and a following range read gets nothing.
    if (unanswered.count (type) != 0)
        return;

    auto reply = [&out] (uint16_t t, const uint8_t* payload, size_t n)
    {
        Bytes m;
        appendRecord (m, t, payload, n);
        out.push_back (std::move (m));
    };
    // A bare read has no payload, so it asks for index 0.
    const uint16_t key = length >= 2 ? get16 (p) : 0;

    switch (type)
    {
        case 0x0000:   // address, then the range record asks for the patch
            if (length < 4) return;
            readLocation = get16 (p);
            readIndex = get16 (p + 2);
            return;
        case 0x0001:
            // readIndex stays at -1 unless an address came first in this message, which silences
            // the range read.
            if (readIndex >= 0 && readIndex < numPatches)
                out.push_back (patchMessage (readLocation, readIndex));
            return;
        case 0x000A:
            // Indices 12..19 answer with an empty name.
            if (key < numStyles)
            {
                uint8_t payload[20] = {};
                put16 (payload, key);
                std::memcpy (payload + 4, styleNames[key].data(), 16);
                reply (type, payload, 20);
            }
            return;
        case 0x1000: reply (type, drumPlay.data(), drumPlay.size()); return;
        case 0x1016: reply (type, tempo.data(), tempo.size()); return;
        case 0x100E:
            if (key < numFootswitches)
                reply (type, footswitches[key].data(), 46);
            return;
        case 0x1009:
            if (key < numUserIrs)
                out.push_back (slotInfo (type, key));
            return;
        case 0x1012:
            if (key < numClones)
                out.push_back (slotInfo (type, key));
            return;
        // A single message bundles system settings, global EQ, one 0x100E record per footswitch
        // and the drum settings.
        case 0x1006:
        {
            Bytes m;
            appendRecord (m, 0x1007, systemSettings.data(), systemSettings.size());
            appendRecord (m, 0x1004, globalEq.data(), globalEq.size());
            for (auto& fs : footswitches)
                appendRecord (m, 0x100E, fs.data(), fs.size());
            appendRecord (m, 0x1002, drumSettings.data(), drumSettings.size());
            out.push_back (std::move (m));
            return;
        }
        // The reply carries the test-settable helloState and helloVariant.
        case 0x2001:
        {
            uint8_t payload[4];
            put16 (payload, helloState);
            put16 (payload + 2, helloVariant);
            reply (type, payload, 4);
            return;
        }
        case 0x2002: reply (type, nullptr, 0); return;
        default: return;
    }
}

// Selector 0 selects a patch, table selectors write a field of systemSettings, and a few selectors
// act on other state. Unknown selectors are ignored.
void UnitRecords::setSystemParam (uint16_t selector, uint16_t value)
{
    struct Field { int selector, offset, width; };
    static const Field fields[] = {
        { 1, 6, 2 },   { 2, 8, 2 },   { 3, 10, 2 },  { 4, 12, 2 },  { 5, 14, 2 },  { 6, 16, 2 },
        { 7, 18, 2 },  { 8, 20, 2 },  { 9, 22, 2 },  { 11, 26, 2 }, { 14, 28, 2 }, { 15, 30, 2 },
        { 16, 32, 2 }, { 17, 34, 2 }, { 18, 36, 2 }, { 19, 38, 2 }, { 20, 40, 2 }, { 21, 42, 2 },
        { 12, 44, 2 }, { 22, 46, 2 }, { 24, 48, 2 }, { 26, 50, 1 }, { 27, 51, 1 }, { 28, 52, 1 },
        { 29, 53, 1 }, { 30, 60, 2 }, { 31, 62, 2 }, { 32, 64, 2 }, { 33, 66, 2 }, { 34, 68, 2 },
        { 37, 74, 2 } };

    // An out-of-range patch number is ignored and leaves the current patch unchanged.
    if (selector == 0)
    {
        if (value < numPatches)
            loadEditBuffer (value);
        return;
    }
    // A linear search of the table. Width 2 writes a 16-bit field, and width 1 keeps only the low
    // byte: selector 26 with value 0x0105 stores 0x05 at byte 50.
    for (auto& f : fields)
    {
        if (f.selector == selector)
        {
            if (f.width == 2) put16 (systemSettings.data() + f.offset, value);
            else systemSettings[size_t (f.offset)] = uint8_t (value);
            return;
        }
    }
    // These run only for selectors missing from the table. Selector 25 writes into the edit
    // buffer, not into whichever patch is addressed.
    switch (selector)
    {
        case 23: if (value < numUserIrs) userIrs[value] = UnitSlot(); break;
        case 43: if (value < numClones) clones[value] = UnitSlot(); break;
        case 25: editBuffer.payload (UnitPatch::header)[6] = uint8_t (value); break;
        // Selectors 35/36 and 41/42 map to footswitches 0/1; footswitch 2 has no selector here.
        case 35: case 36: footswitches[size_t (selector - 35)][2] = uint8_t (value); break;
        case 41: case 42: footswitches[size_t (selector - 41)][3] = uint8_t (value); break;
        case 40: if (value < numFootswitches) initFootswitch (footswitches[value], value); break;
        default: break;
    }
}

void UnitRecords::applyRecord (uint16_t type, const uint8_t* p, std::vector<Bytes>& out)
{
    // The first two 16-bit words are decoded for every record type. Many cases use w0 as an index
    // and w2 as a value.
    const uint16_t w0 = get16 (p);
    const uint16_t w2 = get16 (p + 2);
    // The target is taken before the switch, so a 0x0000 record changes the target only for the
    // records after it.
    auto* patch = addressedPatch();

    switch (type)
    {
        // An out-of-range index leaves the old address in force.
        case 0x0000:
            if (w2 < numPatches)
            {
                addressLocation = w0;
                addressIndex = w2;
            }
            break;
        case 0x0002:
            std::memcpy (patch->payload (UnitPatch::header), p, 88);
            // A write to a stored patch keeps that patch's own index in its header, whatever index
            // the payload carried.
            if (addressLocation != 0)
                put16 (patch->payload (UnitPatch::header), uint16_t (addressIndex));
            break;
        case 0x0005:
            // Module 2, parameter 3 writes the float at record offset 112 + 2 * 72 = 256, payload
            // 260, plus 8 + 12, which is byte 280.
            if (p[0] < 12 && p[1] < 15)
                putF32 (patch->payload (UnitPatch::module (p[0])) + 8 + 4 * p[1], getF32 (p + 8));
            break;
        case 0x0006:
        {
            auto* h = patch->payload (UnitPatch::header);
            switch (w0)
            {
                case 0: put16 (h + 4, w2); break;
                case 1: put16 (h + 2, w2); break;
                case 2: put16 (h + 8, w2); break;
                case 3: put16 (h + 10, w2); break;
                case 4: put16 (h + 12, w2); break;
                case 5: h[14] = uint8_t (w2); break;
                case 6: h[7] = uint8_t (w2); break;
                default: break;
            }
            break;
        }
        case 0x0007:
            if (w0 < numPatches)
            {
                // A rename goes to the stored patch and, when it is the current patch, also to the
                // edit buffer, so both keep the same name.
                std::memcpy (stored[w0].payload (UnitPatch::header) + 16, p + 4, 16);
                if (w0 == currentPatch())
                    std::memcpy (editBuffer.payload (UnitPatch::header) + 16, p + 4, 16);
            }
            break;
        case 0x0008:
            if (w0 >= numPatches) break;
            // With a stored address the chain goes to stored[w0], not to the addressed index. With
            // the edit buffer addressed, it applies only when w0 is the current patch.
            if (addressLocation != 0)
                std::memcpy (stored[w0].payload (UnitPatch::chain), p, 16);
            else if (w0 == currentPatch())
                std::memcpy (editBuffer.payload (UnitPatch::chain), p, 16);
            break;
        case 0x0009:
        case 0x000B:
        {
            if (w0 >= numPatches) break;
            auto* target = addressLocation != 0 ? &stored[w0] : &editBuffer;
            auto* h = target->payload (UnitPatch::header);
            if (type == 0x0009) std::memcpy (h + 32, p + 4, 16);
            else std::memcpy (h + 48, p + 4, 40);
            break;
        }
        case 0x000A:
            if (w0 < numStyles)
                std::memcpy (styleNames[w0].data(), p + 4, 16);
            break;
        case 0x000C:
        {
            // p[0] = 0x21 gives row 2, column 1, so k = 7, which is the slot empty() encodes as
            // 0x21.
            const int k = (p[0] >> 4) * 3 + (p[0] & 15);
            if ((p[0] >> 4) < 3 && (p[0] & 15) < 3)
                std::memcpy (patch->payload (UnitPatch::exp (k)), p, 12);
            break;
        }
        case 0x000E:
        {
            const uint8_t slot = p[1];
            if ((slot >> 4) < 3 && (slot & 15) < 3)
            {
                auto* e = patch->payload (UnitPatch::exp ((slot >> 4) * 3 + (slot & 15)));
                // p[0] == 1 replaces the float at payload offset 4; any other value replaces the
                // one at offset 8.
                std::memcpy (e + (p[0] == 1 ? 4 : 8), p + 4, 4);
            }
            break;
        }
        case 0x000F:
            if (p[0] < 4)
                std::memcpy (patch->payload (UnitPatch::ctrl (p[0])), p, 8);
            break;
        case 0x0010:
            if (p[0] < 3)
                std::memcpy (patch->payload (UnitPatch::quick (p[0])), p, 4);
            break;
        case 0x0013:
            // selectedModule sits outside records, so patch reads and saves of stored patches
            // carry their own copy.
            patch->selectedModule = p[0];
            break;
        case 0x0014:
            if (p[0] < 12)
                std::memcpy (patch->payload (UnitPatch::module (p[0])), p, 68);
            break;
        case 0x0015:
            if (p[0] < 12)
                patch->payload (UnitPatch::module (p[0]))[1] = p[1];
            break;
        case 0x0016:
            if (p[0] < 12)
                std::memcpy (patch->payload (UnitPatch::module (p[0])) + 4, p + 4, 4);
            break;

        case 0x1001:
            switch (w0)
            {
                case 0: put16 (drumSettings.data(), w2); break;
                case 1: put16 (drumSettings.data() + 4, w2); break;
                case 2: put16 (drumSettings.data() + 2, w2); break;
                case 3: drumSettings[6] = uint8_t (w2); break;
                default: break;
            }
            break;
        case 0x1002: std::memcpy (drumSettings.data(), p, 8); break;
        case 0x1004: std::memcpy (globalEq.data(), p, 124); break;
        case 0x1005:
            if (w0 < 31)
                std::memcpy (globalEq.data() + 4 * w0, p + 4, 4);
            break;
        case 0x1007:
            std::memcpy (systemSettings.data() + 4, p + 4, 72);   // the firmware version stays
            break;
        case 0x1008: setSystemParam (w0, w2); break;
        case 0x100A:
        case 0x1013:
        {
            // The payload holds slot (w0), checksum at 4, name at 8 and data from 24: 4096 data
            // bytes for an IR (24 + 4096 = 4120), 8192 for a clone (8216).
            const bool isIr = type == 0x100A;
            const size_t dataSize = isIr ? 4096 : 8192;
            const int count = isIr ? numUserIrs : numClones;
            // A byte sum of at most 8192 * 255 = 2088960, so the 32-bit sum cannot wrap.
            uint32_t sum = 0;
            for (size_t i = 0; i < dataSize; ++i)
                sum += p[24 + i];
            bool ok = w0 < count && sum == get32 (p + 4);
            // An IR sample is a 24-bit value widened to a word with its sign.
            for (size_t i = 0; isIr && ok && i < dataSize; i += 4)
                ok = p[24 + i + 3] == (p[24 + i + 2] >= 0x80 ? 0xff : 0x00);
            // A clone must arrive with exactly 8216 bytes and carry the expected upload form at
            // the start of its data.
            ok = ok && (isIr || (recordLength == 8216 && isCloneUploadForm (p + 24)));
            const auto answer = isIr ? irUploadAnswer.load() : cloneUploadAnswer.load();
            // Silent neither stores nor replies. Refuse still replies, but with state 0.
            if (answer == UploadAnswer::silent)
                break;
            ok = ok && answer == UploadAnswer::accept;
            if (ok)
            {
                auto& slot = isIr ? userIrs[w0] : clones[w0];
                std::memcpy (slot.name.data(), p + 8, 16);
                slot.data.assign (p + 24, p + 24 + dataSize);
                slot.state = 1;
                slot.value = sum;
            }
            // The confirmation carries the slot and 1 for stored or 0 for rejected.
            uint8_t state[8] = {};
            put16 (state, w0);
            put16 (state + 2, ok ? 1 : 0);
            Bytes m;
            appendRecord (m, isIr ? 0x100B : 0x1014, state, 8);
            out.push_back (std::move (m));
            break;
        }
        case 0x100C:
            if (w0 < numUserIrs) std::memcpy (userIrs[w0].name.data(), p + 4, 16);
            break;
        case 0x1015:
            if (w0 < numClones) std::memcpy (clones[w0].name.data(), p + 4, 16);
            break;
        case 0x100D:
            if (w0 < numFootswitches) std::memcpy (footswitches[w0].data() + 4, p + 4, 16);
            break;
        case 0x100E:
            if (w0 < numFootswitches) std::memcpy (footswitches[w0].data(), p, 46);
            break;
        case 0x100F:
            if (w0 < numFootswitches && p[2] < 24)
                footswitches[w0][size_t (p[2] < 20 ? 20 + p[2] : 40 + p[2] - 20)] = p[3];
            break;
        case 0x1011:
            if (w0 == 0) put16 (drumPlay.data(), w2);
            else if (w0 == 1) put16 (drumPlay.data() + 2, w2);
            else if (w0 == 2) put16 (drumPlay.data() + 4, w2);
            break;
        case 0x1016:
            std::memcpy (tempo.data(), p, 4);
            // The first word of the tempo record is mirrored into the global tempo at
            // systemSettings offset 24.
            put16 (systemSettings.data() + 24, w0);
            break;

        case 0x2003:
            if (w0 < numPatches)
            {
                // A save first renames the edit buffer, then copies it into stored[w0] and stamps
                // w0 into the header and chain. The edit buffer keeps its old index. The 20-byte
                // record is echoed back as confirmation.
                std::memcpy (editBuffer.payload (UnitPatch::header) + 16, p + 4, 16);
                stored[w0] = editBuffer;
                put16 (stored[w0].payload (UnitPatch::header), w0);
                put16 (stored[w0].payload (UnitPatch::chain), w0);
                Bytes m;
                appendRecord (m, 0x2003, p, 20);
                out.push_back (std::move (m));
            }
            break;
        case 0x2007: movePatch (w0, w2); break;
        // A commit is only counted.
        case 0x2008: ++orderCommits; break;
        case 0x2009:
            if (w0 < numPatches)
                stored[w0] = UnitPatch::empty (w0);
            break;
        default:
            break;
    }
}

void UnitRecords::movePatch (int from, int to)
{
    // The patch comes to stand in front of the one at `to`: moving towards the start it
    // lands at `to`, towards the end at `to` - 1; 198 is the place after the last patch.
    if (from >= numPatches || to > numPatches)
        return;
    // from 2 to 5 lands at 4: patches 3 and 4 move down to 2 and 3. from 5 to 2 lands at 2:
    // patches 2..4 move up to 3..5. to = 198 lands at 197.
    const int landing = to > from ? to - 1 : to;
    if (landing == from)
        return;
    const auto moved = stored[(size_t) from];
    if (landing > from)
        std::move (stored.begin() + from + 1, stored.begin() + landing + 1, stored.begin() + from);
    else
        std::move_backward (stored.begin() + landing, stored.begin() + from, stored.begin() + from + 1);
    stored[(size_t) landing] = moved;
    // Only the shifted range is renumbered, so each stored header and chain index again equals its
    // position.
    for (int i = std::min (from, landing); i <= std::max (from, landing); ++i)
    {
        put16 (stored[(size_t) i].payload (UnitPatch::header), uint16_t (i));
        put16 (stored[(size_t) i].payload (UnitPatch::chain), uint16_t (i));
    }
    // Moves that change nothing return earlier and are not logged.
    moves.emplace_back (from, to);
}

// Changes only the edit buffer and then reports it as an address record (location 0, current
// patch) followed by a 0x0005 record in the layout applyRecord reads: module, parameter, module
// bytes 4..7, and the float at 8.
std::vector<Bytes> UnitRecords::turnKnob (int module, int param, float value)
{
    std::lock_guard<std::mutex> g (lock);
    std::vector<Bytes> out;
    if (module < 0 || module >= 12 || param < 0 || param >= 15)
        return out;

    auto* m = editBuffer.payload (UnitPatch::module (module));
    putF32 (m + 8 + 4 * param, value);

    Bytes msg;
    uint8_t address[4];
    put16 (address, 0);
    put16 (address + 2, uint16_t (currentPatch()));
    appendRecord (msg, 0x0000, address, 4);
    uint8_t pv[12] = {};
    pv[0] = uint8_t (module);
    pv[1] = uint8_t (param);
    std::memcpy (pv + 4, m + 4, 4);
    putF32 (pv + 8, value);
    appendRecord (msg, 0x0005, pv, 12);
    out.push_back (std::move (msg));
    finish (out);
    return out;
}

// Changes the edit buffer exactly as system parameter 0 does, and reports it as that parameter.
std::vector<Bytes> UnitRecords::selectPatch (int index)
{
    std::lock_guard<std::mutex> g (lock);
    std::vector<Bytes> out;
    if (index < 0 || index >= numPatches)
        return out;
    loadEditBuffer (index);
    uint8_t p[4];
    put16 (p, 0);
    put16 (p + 2, uint16_t (index));
    Bytes m;
    appendRecord (m, 0x1008, p, 4);
    out.push_back (std::move (m));
    finish (out);
    return out;
}

// The setting is applied before it is reported, even for selectors setSystemParam ignores; the
// reply echoes the raw selector and value.
std::vector<Bytes> UnitRecords::changeSetting (int selector, int value)
{
    std::lock_guard<std::mutex> g (lock);
    setSystemParam (uint16_t (selector), uint16_t (value));
    uint8_t p[4];
    put16 (p, uint16_t (selector));
    put16 (p + 2, uint16_t (value));
    Bytes m;
    appendRecord (m, 0x1008, p, 4);
    std::vector<Bytes> out { std::move (m) };
    finish (out);
    return out;
}

// The progress-0 report is built before the reset and the progress-100 report after it. Both leave
// together through one finish.
std::vector<Bytes> UnitRecords::factoryReset()
{
    std::lock_guard<std::mutex> g (lock);
    std::vector<Bytes> out;
    for (uint16_t progress : { uint16_t (0), uint16_t (100) })
    {
        uint8_t p[4] = {};
        put16 (p, progress);
        Bytes m;
        appendRecord (m, 0x2005, p, 4);
        out.push_back (std::move (m));
        if (progress == 0)
            resetState();
    }
    finish (out);
    return out;
}
} // namespace virtual_unit
