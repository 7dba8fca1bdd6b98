// Fuzz entry for the firmware file readers: the input is a whole firmware file, read both
// from memory and from disk, and rebuilt into an image when it is a container.
#include "fuzz/FuzzEntry.h"

#include "app/FirmwareFiles.h"

#include <cstdlib>

namespace
{
/** The one file this process reads its inputs from, rewritten per input and removed at exit. */
struct ScratchFile
{
    ~ScratchFile() { file.deleteFile(); }
    const juce::File file = juce::File::createTempFile ("firmware-fuzz");
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const ScratchFile scratch;
    const auto& file = scratch.file;
    file.replaceWithData (data, size);

    parseFirmwareHeader (data, size);
    const bool imageOk = isFirmwareImageCompatible (data, size);
    const bool fileOk = isFirmwareFileCompatible (file);
    // An FRMW image must be judged the same from memory and from disk.
    if (! isZrfwFile (file) && imageOk != fileOk)
        std::abort();

    const auto image = loadZrfwImage (file);
    if (image.getSize() > kMaxFirmwareFileSize)
        std::abort();
    if (image.getSize() > 0)
        isFirmwareImageCompatible (image.getData(), image.getSize());
    return 0;
}
