// Fuzz entry for the patch file reader: the input is a whole ".prst" file on disk, read as the
// import reads it: the sum check of the chosen files, then from the file's bytes the header,
// the user-IR part and the blob for a location with and without the system CAB.
#include "fuzz/FuzzEntry.h"
#include "fuzz/FuzzSupport.h"

#include "model/PresetFile.h"

#if KORVALIN_FUZZ_VIEWS
#include "views/chain/ZRValueTrees.h"
#endif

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

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    static const fuzz_support::ScratchFile scratch ("patch-fuzz.prst");
    // (No input leaves no file at all.)
    scratch.file.replaceWithData (input, inputSize);

    juce::MemoryBlock file;
    const bool read = readPresetFileBytes (scratch.file, file);
    if (read != (inputSize > 0 && inputSize <= (size_t) kMaxPresetFileBytes) || (! read && file.getSize() != 0))
        std::abort();
#if KORVALIN_FUZZ_VIEWS
    if (checkPresetFileSum (scratch.file.getFullPathName()) != (read && presetFileSumMatches (input, inputSize)))
        std::abort();
#endif
    if (! read)
        return 0;
    const auto* data = static_cast<const uint8_t*> (file.getData());
    const auto size = file.getSize();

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
    findPresetBlobCabCode (blob);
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
