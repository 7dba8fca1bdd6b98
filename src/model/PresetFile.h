#pragma once

// The ".prst" patch file: "CUSTOM_FLAG", a 32-byte header, a table of offsets and lengths,
// an optional user-IR part, the patch blob, a length word and a big-endian byte sum. Every
// integer is little-endian but the two sums (and the blob's own CRC-32).

#include "model/PresetModel.h"
#include "model/Records.h"

#include <juce_core/juce_core.h>

/** The largest patch file read at all; a patch file is a few KiB. */
constexpr juce::int64 kMaxPresetFileBytes = 64 * 1024;
/** The largest blob one upload message carries: 16 + (N - 4) bytes of at most 16383. */
constexpr int kMaxPresetFileBlobBytes = 16371;
constexpr int kPresetFileFlagBytes = 11;
constexpr int kPresetFileHeaderBytes = 32;
constexpr int kPresetFileHeaderEnd = kPresetFileFlagBytes + kPresetFileHeaderBytes;   // 43
constexpr int kPresetFileUserIrBytes = 32;
constexpr int kPresetFileFormatVersion = 256;
constexpr uint32_t kUserIrCodeFloor = 0x0A0FFFFF;   // codes above it name a user impulse response

/** The fields of the 32-byte header the reader looks at. */
struct PresetFileHeader
{
    uint8_t bytes[kPresetFileHeaderBytes] = {};

    bool hasMagic() const;          // "TSRP"
    bool hasFamilyTag() const;      // "7-KT"
    int firmwareField() const;      // low half of the firmware version word
    int hasUserIr() const;
    int formatVersion() const;
    int partCount() const;
};

/** How reading a patch file ended. */
enum class PresetFileStatus
{
    ok,
    wrongFile,   // no flag text
    errorFile    // sum, header, offsets or blob length unusable
};

/** The first entry of the CAB list that a system-CAB import puts in place of a user IR. */
struct SystemCab
{
    bool valid = false;
    uint32_t code = 0;
    float values[kNumParamSlots] = {};
};

/** The whole file for a patch: with the user-IR part when the patch's CAB uses a user
    impulse response, the firmware field from the low half of the version word. */
DeviceMessage makePresetFileBytes (const PresetModel& patch, uint32_t firmwareVersion);

/** Writes the stored patch at index (0 to 197) to path: into a temporary file beside it,
    which replaces the target only once written whole; false when nothing usable was written
    (an existing file is then left as it was). */
bool writePresetFile (const juce::String& path, int16_t index);

/** The unsigned 32-bit sum of the bytes. */
uint32_t presetFileByteSum (const uint8_t* data, size_t size);

/** True when the last four bytes, big-endian, equal the sum of the bytes before them. */
bool presetFileSumMatches (const uint8_t* data, size_t size);

/** Reads a whole patch file into memory; false for a file that is no regular file, is
    unreadable or is above kMaxPresetFileBytes (nothing of it is kept then). */
bool readPresetFileBytes (const juce::File& file, juce::MemoryBlock& out);

/** The flag text and the header: wrongFile without the flag, errorFile when the header does
    not fit before the sum or its magic or family tag differ. */
PresetFileStatus readPresetFileHeader (const uint8_t* data, size_t size, PresetFileHeader& header);

/** The user-IR part named by the offset at file offset 43: its information record and
    whether its big-endian sum matches. False when it does not fit before the file's sum. */
bool readPresetFileUserIr (const uint8_t* data, size_t size, UserIrInfoRecord& record, bool& sumMatches);

/** The blob of a patch file for the location slot: flag, byte sum, header, offset table and
    blob checked against the file's length less its sum; with useSystemCab a user IR in the
    CAB module becomes the system CAB; the location fields then carry slot. */
PresetFileStatus preparePresetBlob (const uint8_t* data, size_t size, int slot, bool useSystemCab,
                                    const SystemCab& systemCab, DeviceMessage& blob);

/** Fills a patch from a blob of at least kPresetBlobBytes laid out at the standard places;
    record lengths become the standard ones, a CTRL record's mask keeps its low 12 bits. */
void decodePresetBlob (const uint8_t* blob, PresetModel& model);

/** Sets the location fields of the header (0x0002), address (0x0000) and chain order
    (0x0008) records of the blob to slot; the trailing CRC-32 stays. */
void rewritePresetBlobLocation (DeviceMessage& blob, int slot);

/** The algorithm code of the first CAB module record met walking the blob's records; 0 when
    there is none. */
uint32_t findPresetBlobCabCode (const DeviceMessage& blob);
