// Fuzz entry for the firmware file readers: the input is a whole firmware file, read both
// from memory and from disk, and rebuilt into an image when it is a container.
#include "fuzz/FuzzEntry.h"
#include "fuzz/FuzzSupport.h"

#include "app/FirmwareFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const fuzz_support::ScratchFile scratch ("firmware-fuzz");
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
