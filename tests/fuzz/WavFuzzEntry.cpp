// Fuzz entry for the IR file reading: the input is a whole WAV file, read as the IR import
// reads it (directly, or converted first) and through the chunk walk from memory.
#include "fuzz/FuzzEntry.h"
#include "fuzz/FuzzSupport.h"

#include "import/IrSamples.h"

#include <cstdlib>

namespace
{
void checkSamples (bool ok, const std::vector<uint8_t>& bytes)
{
    // A successful read holds between 1024 sample bytes' worth of source and the 4096 the
    // unit takes; a failed one holds nothing.
    if (ok ? (bytes.size() < (size_t) irfile::sourceBytes || bytes.size() > 4100) : ! bytes.empty())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const fuzz_support::ScratchFile scratch ("wav-fuzz.wav");
    scratch.file.replaceWithData (data, size);

    WavHeader header;
    std::vector<uint8_t> bytes;
    checkSamples (irfile::readIrSamples (scratch.file.getFullPathName(), header, bytes), bytes);

    juce::MemoryInputStream in (data, size, false);
    checkSamples (irfile::readIrSamplesDirect (in, header, bytes), bytes);
    return 0;
}
