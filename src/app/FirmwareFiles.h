#pragma once

#include <juce_core/juce_core.h>

/** Where one firmware part lies in an FRMW image. */
struct FirmwarePartLocation
{
    juce::uint32 offset = 0;   // absolute: the stored offset plus 48
    juce::uint32 length = 0;
};

/** The 80-byte header of an FRMW image as held in memory. */
struct FirmwareFileHeader
{
    enum Part { part0 = 0, part1, part2, part16, numParts };

    juce::uint32 magic = 0;
    juce::uint32 dataLength = 0;        // bytes from offset 48 covered by the checksum
    juce::uint16 word8 = 0;
    juce::uint16 word10 = 0;
    juce::uint16 word12 = 0;
    juce::uint16 checksum = 0;          // low byte: 8-bit sum of the covered bytes
    juce::uint8 modelName[16] {};
    juce::uint8 reserved[16] {};
    FirmwarePartLocation parts[numParts];   // parts 0, 1, 2 and 16 in this order
};

/** "FRMW" read as a little-endian 32-bit number. */
constexpr juce::uint32 kFirmwareMagic = 0x574D5246;
/** The largest firmware file or rebuilt image that is taken. */
constexpr size_t kMaxFirmwareFileSize = 64 * 1024 * 1024;

/** True when the file starts with "ZRFW". */
bool isZrfwFile (const juce::File& file);

/** The FRMW header of a file; fields the file does not hold in full read as 0. */
FirmwareFileHeader readFirmwareHeader (const juce::File& file);

/** The FRMW header of an image in memory, read by the same rules. */
FirmwareFileHeader parseFirmwareHeader (const void* data, size_t size);

/** True when the file is meant for this unit: a container with this unit's model name, or an
    FRMW image that passes isFirmwareImageCompatible. */
bool isFirmwareFileCompatible (const juce::File& file);

/** True for an FRMW image with this unit's model name whose checksum holds and whose checked
    data and parts lie inside the image. */
bool isFirmwareImageCompatible (const void* data, size_t size);

/** The FRMW image rebuilt from a container; empty when the container cannot be used. */
juce::MemoryBlock loadZrfwImage (const juce::File& file);
