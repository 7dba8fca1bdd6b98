/*
 * Writes and reads preset files: the "CUSTOM_FLAG" text, a 32-byte header, a table of offset and
 * length words, an optional user-IR part after "RISU", the patch blob after "MRAP", a word holding
 * the size so far, and a big-endian sum of all earlier bytes. Other numbers are little-endian.
 * makePresetFileBytes builds this layout. readPresetFileHeader and preparePresetBlob check flag,
 * sum and bounds before copying, and preparePresetBlob then fits the blob to a target slot by
 * walking its type-length records.
 */
#include "model/PresetFile.h"

#include "model/ConstVar.h"
#include "model/PresetManager.h"
#include "platform/Platform.h"

#include <cstring>

namespace
{
const char kFlagText[] = "CUSTOM_FLAG";
const char kMagic[] = "TSRP";
const char kFamilyTag[] = "7-KT";
const char kUserIrTag[] = "RISU";
const char kBlobTag[] = "MRAP";

// Header field offsets (within the 32 header bytes).
constexpr int kFirmwareAt = 10, kHasUserIrAt = 14, kFamilyAt = 16, kVersionAt = 20, kPartCountAt = 22;

uint16_t read16 (const uint8_t* p) { return uint16_t (p[0] | (p[1] << 8)); }
uint32_t read32 (const uint8_t* p) { return uint32_t (p[0]) | (uint32_t (p[1]) << 8) | (uint32_t (p[2]) << 16) | (uint32_t (p[3]) << 24); }
uint32_t read32BigEndian (const uint8_t* p) { return (uint32_t (p[0]) << 24) | (uint32_t (p[1]) << 16) | (uint32_t (p[2]) << 8) | p[3]; }

void write16 (uint8_t* p, uint16_t v)
{
    p[0] = uint8_t (v);
    p[1] = uint8_t (v >> 8);
}

void add16 (DeviceMessage& out, uint32_t v)
{
    out.add (uint8_t (v));
    out.add (uint8_t (v >> 8));
}

void add32 (DeviceMessage& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.add (uint8_t (v >> shift));
}

void addText (DeviceMessage& out, const char* text)
{
    out.addArray (reinterpret_cast<const uint8_t*> (text), (int) std::strlen (text));
}

/** True when [offset, offset + length) lies within the first `end` bytes. */
bool fits (juce::uint64 offset, juce::uint64 length, size_t end)
{
    // Offsets and lengths come from 32-bit fields, so adding them in 64 bits cannot wrap; callers
    // pass size - 4 to keep reads before the sum.
    return offset + length <= (juce::uint64) end;
}

bool hasFlagText (const uint8_t* data, size_t size)
{
    return size >= (size_t) kPresetFileFlagBytes && std::memcmp (data, kFlagText, kPresetFileFlagBytes) == 0;
}

/** Gives every record of the blob (the trailing CRC-32 left out) to fn (type, length, payload)
    until one would not fit. */
template <typename Byte, typename Fn>
void walkRecords (Byte* blob, size_t size, Fn&& fn)
{
    // Each record is a 16-bit type, a 16-bit payload length and the payload. A blob under 4 bytes
    // yields no records, and Byte lets the same walk hand out const or writable payloads.
    const size_t end = size >= 4 ? size - 4 : 0;
    for (size_t at = 0; at + 4 <= end;)
    {
        const uint16_t type = read16 (blob + at);
        const size_t length = read16 (blob + at + 2);
        if (at + 4 + length > end)
            break;
        fn (type, length, blob + at + 4);
        at += 4 + length;
    }
}

/** Copies one record of the standard layout from the blob and normalises its length. */
template <typename Record>
void decodeRecord (const uint8_t* blob, size_t at, Record& record)
{
    std::memcpy (&record, blob + at, sizeof (Record));
    // Whatever length the blob stored is replaced by the record's own payload size.
    record.length = uint16_t (sizeof (Record) - 4);
}
} // namespace

// Header -------------------------------------------------------------------------------------

bool PresetFileHeader::hasMagic() const     { return std::memcmp (bytes, kMagic, 4) == 0; }
bool PresetFileHeader::hasFamilyTag() const { return std::memcmp (bytes + kFamilyAt, kFamilyTag, 4) == 0; }
int PresetFileHeader::firmwareField() const { return read16 (bytes + kFirmwareAt); }
int PresetFileHeader::hasUserIr() const     { return read16 (bytes + kHasUserIrAt); }
int PresetFileHeader::formatVersion() const { return read16 (bytes + kVersionAt); }
int PresetFileHeader::partCount() const     { return read16 (bytes + kPartCountAt); }

// Writing ------------------------------------------------------------------------------------

DeviceMessage makePresetFileBytes (const PresetModel& patch, uint32_t firmwareVersion)
{
    const auto blob = patch.serialize();
    const auto userIr = patch.serializeUserIr();
    // The user-IR part is written only when it holds more than one byte; partCount - 1 also goes
    // into the header field at offset 14.
    const int partCount = userIr.size() > 1 ? 2 : 1;

    DeviceMessage out;
    // 75 is the fixed part of a two-part file: 11 flag bytes, 32 header bytes, a 16-byte table,
    // two 4-byte tags, the size word and the sum.
    out.ensureStorageAllocated (75 + userIr.size() + blob.size());
    addText (out, kFlagText);

    addText (out, kMagic);
    add32 (out, 0);
    add16 (out, 0);
    add16 (out, firmwareVersion & 0xFFFF);
    add16 (out, 0);
    add16 (out, (uint32_t) partCount - 1);
    addText (out, kFamilyTag);
    add16 (out, kPresetFileFormatVersion);
    add16 (out, (uint32_t) partCount);
    for (int i = 0; i < 8; ++i)
        out.add (0);

    // p is the table's start, 43. With one part the blob follows an 8-byte table and "MRAP", at p
    // + 12. With two parts a 16-byte table, "RISU", m IR bytes and "MRAP" put the parts at p + 20
    // and p + 24 + m.
    const auto p = (uint32_t) out.size();
    if (partCount == 1)
    {
        add32 (out, p + 12);
        add32 (out, (uint32_t) blob.size());
    }
    else
    {
        const auto m = (uint32_t) userIr.size();
        add32 (out, p + 20);
        add32 (out, m);
        add32 (out, p + 24 + m);
        add32 (out, (uint32_t) blob.size());
        addText (out, kUserIrTag);
        out.addArray (userIr);
    }
    addText (out, kBlobTag);
    out.addArray (blob);
    // The size word counts every byte before it, so the finished file is this value plus 8 bytes.
    add32 (out, (uint32_t) out.size());

    // The sum covers every byte written so far and is stored high byte first, as
    // presetFileSumMatches expects.
    const auto sum = presetFileByteSum (out.getRawDataPointer(), (size_t) out.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.add (uint8_t (sum >> shift));
    return out;
}

bool writePresetFile (const juce::String& path, int16_t index)
{
    auto* manager = PresetManager::getInstanceWithoutCreating();
    auto* patch = manager != nullptr ? manager->getPatch (index) : nullptr;
    // Fails without a manager, without a patch at that index, or without an absolute path.
    if (patch == nullptr || ! juce::File::isAbsolutePath (path))
        return false;

    const auto bytes = makePresetFileBytes (*patch, manager->firmwareVersion);
    const juce::File target (path);
    // The old file stays until the new one is complete, sum included.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        // The stream closes at the end of this scope, so the size check sees the flushed file; an
        // early return leaves the target untouched and the temporary object removes its file.
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (! out.openedOk())
            return false;
        if (! out.write (bytes.getRawDataPointer(), (size_t) bytes.size()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    if (temporary.getFile().getSize() != (juce::int64) bytes.size())
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

// Reading ------------------------------------------------------------------------------------

uint32_t presetFileByteSum (const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += data[i];
    return sum;
}

bool presetFileSumMatches (const uint8_t* data, size_t size)
{
    if (data == nullptr || size < 4)
        return false;
    return presetFileByteSum (data, size - 4) == read32BigEndian (data + size - 4);
}

bool readPresetFileBytes (const juce::File& file, juce::MemoryBlock& out)
{
    out.reset();
    if (! platform::isRegularFile (file))
        return false;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;
    // Asking for one byte more than the limit separates a file of exactly kMaxPresetFileBytes from
    // a longer one, which is refused with an empty block.
    const auto read = in.readIntoMemoryBlock (out, kMaxPresetFileBytes + 1);
    if (read > (size_t) kMaxPresetFileBytes || in.getStatus().failed())
    {
        out.reset();
        return false;
    }
    return true;
}

PresetFileStatus readPresetFileHeader (const uint8_t* data, size_t size, PresetFileHeader& header)
{
    // Without the flag text the data is not a preset file (wrongFile); a flagged file whose header
    // does not fit before the sum, or that lacks magic and family tags, is errorFile.
    if (data == nullptr || ! hasFlagText (data, size))
        return PresetFileStatus::wrongFile;
    if (size < 4 || ! fits (kPresetFileFlagBytes, kPresetFileHeaderBytes, size - 4))
        return PresetFileStatus::errorFile;
    std::memcpy (header.bytes, data + kPresetFileFlagBytes, kPresetFileHeaderBytes);
    return header.hasMagic() && header.hasFamilyTag() ? PresetFileStatus::ok : PresetFileStatus::errorFile;
}

bool readPresetFileUserIr (const uint8_t* data, size_t size, UserIrInfoRecord& record, bool& sumMatches)
{
    sumMatches = false;
    // The first table word is taken as the user-IR part's offset, and a big-endian sum of the
    // record's bytes is read right after it; a mismatch still returns true, with sumMatches false.
    if (data == nullptr || size < 4 || ! fits (kPresetFileHeaderEnd, 4, size - 4))
        return false;
    const juce::uint64 offset = read32 (data + kPresetFileHeaderEnd);
    if (! fits (offset, kPresetFileUserIrBytes, size - 4))
        return false;
    const auto* part = data + offset;
    std::memcpy (&record, part, sizeof (UserIrInfoRecord));
    sumMatches = presetFileByteSum (part, sizeof (UserIrInfoRecord)) == read32BigEndian (part + sizeof (UserIrInfoRecord));
    return true;
}

PresetFileStatus preparePresetBlob (const uint8_t* data, size_t size, int slot, bool useSystemCab,
                                    const SystemCab& systemCab, DeviceMessage& blob)
{
    blob.clearQuick();
    if (data == nullptr || ! hasFlagText (data, size))
        return PresetFileStatus::wrongFile;
    if (! presetFileSumMatches (data, size))
        return PresetFileStatus::errorFile;

    // Every read lies before the file's sum.
    const size_t end = size - 4;
    if (! fits (kPresetFileFlagBytes, kPresetFileHeaderBytes, end))
        return PresetFileStatus::errorFile;
    PresetFileHeader header;
    std::memcpy (header.bytes, data + kPresetFileFlagBytes, kPresetFileHeaderBytes);

    juce::uint64 table = kPresetFileHeaderEnd;
    if (header.partCount() != 1)
        table += 8;   // the user-IR part's offset and length
    if (! fits (table, 8, end))
        return PresetFileStatus::errorFile;
    const juce::uint64 blobOffset = read32 (data + table);
    const juce::uint64 blobLength = read32 (data + table + 4);
    // The blob must be over 4 bytes, at most kMaxPresetFileBlobBytes and wholly before the sum,
    // and that cap keeps the int cast below exact.
    if (blobLength <= 4 || blobLength > (juce::uint64) kMaxPresetFileBlobBytes || ! fits (blobOffset, blobLength, end))
        return PresetFileStatus::errorFile;
    blob.addArray (data + blobOffset, (int) blobLength);

    if (useSystemCab)
    {
        // Only a CAB on a user impulse response is replaced; a standard blob is read at the
        // standard places, any other cannot be written again and is refused.
        if (blob.size() == kPresetBlobBytes)
        {
            PresetModel model (static_cast<const PresetModel*> (nullptr));
            decodePresetBlob (blob.getRawDataPointer(), model);
            for (auto& module : model.modules)
                if (module.module == MODULE_CAB)
                {
                    // Code and values are replaced, and the blob rebuilt, only when the CAB's code
                    // is above kUserIrCodeFloor and systemCab is valid; otherwise the blob keeps
                    // its bytes.
                    if (module.algorithmCode > kUserIrCodeFloor && systemCab.valid)
                    {
                        module.algorithmCode = systemCab.code;
                        std::memcpy (module.values, systemCab.values, sizeof (module.values));
                        blob = model.serialize();
                    }
                    break;
                }
        }
        else if (findPresetBlobCabCode (blob) > kUserIrCodeFloor)
        {
            blob.clearQuick();
            return PresetFileStatus::errorFile;
        }
    }

    rewritePresetBlobLocation (blob, slot);
    return PresetFileStatus::ok;
}

void decodePresetBlob (const uint8_t* blob, PresetModel& model)
{
    // Precondition: blob holds at least kPresetBlobBytes, as preparePresetBlob checks before
    // calling. Records lie at fixed offsets, with the 12 module records 72 bytes apart from 112.
    decodeRecord (blob, 0, model.header);
    decodeRecord (blob, 92, model.chain);
    for (int i = 0; i < 12; ++i)
        decodeRecord (blob, 112 + 72 * (size_t) i, model.modules[i]);
    for (int i = 0; i < kNumExpAssigns; ++i)
        decodeRecord (blob, 976 + 16 * (size_t) i, model.expAssigns[i]);
    for (int i = 0; i < kNumQuickKnobs; ++i)
        decodeRecord (blob, 1120 + 8 * (size_t) i, model.quickKnobs[i]);
    for (int i = 0; i < kNumCtrls; ++i)
    {
        decodeRecord (blob, 1144 + 12 * (size_t) i, model.ctrls[i]);
        model.ctrls[i].moduleMask &= 0xFFFu;
    }
}

void rewritePresetBlobLocation (DeviceMessage& blob, int slot)
{
    // The slot is cut to 16 bits. Header and chain-order records take it in their first two
    // payload bytes, and preset-address records take it in bytes 2 and 3.
    const auto location = (uint16_t) slot;
    walkRecords (blob.getRawDataPointer(), (size_t) blob.size(), [location] (uint16_t type, size_t length, uint8_t* payload)
    {
        // A record too short for its field keeps its bytes.
        if ((type == REC_PATCH_HEADER || type == REC_CHAIN_ORDER) && length >= 2)
            write16 (payload, location);
        else if (type == REC_PRESET_ADDRESS && length >= 4)
            write16 (payload + 2, location);
    });
}

uint32_t findPresetBlobCabCode (const DeviceMessage& blob)
{
    // The first CAB module record with at least 8 payload bytes gives the code from its bytes 4 to
    // 7; the result is 0 when there is none.
    uint32_t code = 0;
    bool found = false;
    walkRecords (blob.begin(), (size_t) blob.size(), [&] (uint16_t type, size_t length, const uint8_t* payload)
    {
        if (! found && type == REC_MODULE && length >= 8 && payload[0] == MODULE_CAB)
        {
            code = read32 (payload + 4);
            found = true;
        }
    });
    return code;
}
