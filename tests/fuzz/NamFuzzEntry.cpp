// Fuzz entry for the ".nam" model runner, entered where a clone import enters it: the input is
// a model file on disk, run by the conversion over a short reference recording (file reading,
// the rate check, resampling, the reset with its prewarm and the block-wise run).
#include "fuzz/FuzzEntry.h"

#include "import/NamConverter.h"
#include "import/WavConvert.h"

#include <cmath>
#include <cstdlib>

namespace
{
/** A HOME and cache folder of its own (for the resampled references and the log), the model
    file and a short reference: 0.1 s of a 441 Hz tone at 44100 Hz. Removed at exit. */
struct FuzzFiles
{
    FuzzFiles()
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CACHE_HOME", folder.getFullPathName().toRawUTF8(), 1);
        auto* tone = makeSampleArray (4410);
        for (int i = 0; i < tone->count; ++i)
            tone->samples[i] = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * (float) i / 100.0f);
        audiowrite (reference.getFullPathName(), tone, 44100.0f);
        freeSampleArray (tone);
    }
    ~FuzzFiles() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::createTempFile ("nam-fuzz-home");
    const juce::File model = folder.getChildFile ("model.nam");
    const juce::File reference = folder.getChildFile ("reference.wav");
    const juce::File output = folder.getChildFile ("output.wav");
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const FuzzFiles files;
    files.model.replaceWithData (data, size);
    files.output.deleteFile();

    int lastDone = -1;
    const double rate = getNamOutput (files.model.getFullPathName().toStdString(), files.reference.getFullPathName(),
                                      files.output.getFullPathName(), [&] (int done, int total)
                                      {
                                          if (done < lastDone || total < 0)
                                              std::abort();
                                          lastDone = done;
                                      }, nullptr);
    // A run gives one of the three rates and its output; a refusal gives -1 and no output.
    if (rate > 0.0 ? ! isSupportedNamRate ((float) rate) || ! files.output.existsAsFile() : rate != -1.0)
        std::abort();
    return 0;
}
