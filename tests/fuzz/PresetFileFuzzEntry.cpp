// Fuzz entry for the patch file reader: the input is a whole ".prst" file, read as the import
// reads it: header, user-IR part, the blob for a location with and without the system CAB.
#include "fuzz/FuzzEntry.h"

#include "model/PresetFile.h"

#include <cstdlib>
#include <numeric>

namespace
{
unsigned sink = 0;

/** Reads every byte so that the address sanitizer sees any read past a buffer. */
void touch (const uint8_t* bytes, size_t size)
{
    sink += std::accumulate (bytes, bytes + size, 0u);
}

void checkBlob (PresetFileStatus status, const DeviceMessage& blob, size_t fileSize, bool replaced)
{
    if (status != PresetFileStatus::ok)
    {
        if (! blob.isEmpty())
            std::abort();
        return;
    }
    // A blob read from the file lies within it; a replaced one is the standard blob.
    const auto n = (size_t) blob.size();
    if (n <= 4 || n > (size_t) kMaxPresetFileBlobBytes || (! replaced && n + 4 > fileSize))
        std::abort();
    touch (blob.begin(), n);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    PresetFileHeader header;
    if (readPresetFileHeader (data, size, header) == PresetFileStatus::ok)
    {
        touch (header.bytes, sizeof (header.bytes));
        UserIrInfoRecord record;
        bool sumMatches = false;
        if (readPresetFileUserIr (data, size, record, sumMatches))
            touch (record.name, sizeof (record.name));
    }

    SystemCab cab;
    cab.valid = true;
    cab.code = 0x0A000000;
    DeviceMessage blob;
    checkBlob (preparePresetBlob (data, size, 40, false, cab, blob), blob, size, false);
    checkBlob (preparePresetBlob (data, size, 197, true, cab, blob), blob, size, true);
    if (blob.size() >= kPresetBlobBytes)
    {
        PresetModel model (static_cast<const PresetModel*> (nullptr));
        decodePresetBlob (blob.begin(), model);
        for (auto& ctrl : model.ctrls)
            if (ctrl.moduleMask > 0xFFFu)
                std::abort();
    }
    return sink == 0xFFFFFFFFu ? 1 : 0;
}
