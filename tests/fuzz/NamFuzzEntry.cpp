// Fuzz entry for the ".nam" model runner, entered where a clone import enters it: the input is
// a model file on disk, run by the conversion over a short reference recording (file reading,
// the rate check, resampling, the reset with its prewarm and the block-wise run).
#include "fuzz/FuzzEntry.h"
#include "fuzz/FuzzSupport.h"

#include "import/NamConverter.h"
#include "import/WavConvert.h"

#include <cmath>

namespace
{
/** The model file and a short reference, 0.1 s of a 441 Hz tone at 44100 Hz, in a HOME of
    their own (the resampled references and the log go to its cache folder). */
struct FuzzFiles
{
    FuzzFiles()
    {
        auto* tone = makeSampleArray (4410);
        for (int i = 0; i < tone->count; ++i)
            tone->samples[i] = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * (float) i / 100.0f);
        audiowrite (reference.getFullPathName(), tone, 44100.0f);
        freeSampleArray (tone);
    }

    const fuzz_support::FuzzHome home;
    const juce::File model = home.folder.getChildFile ("model.nam");
    const juce::File reference = home.folder.getChildFile ("reference.wav");
    const juce::File output = home.folder.getChildFile ("output.wav");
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
                                          fuzz_support::check (done >= lastDone && total >= 0);
                                          lastDone = done;
                                      }, nullptr);
    // A run gives one of the three rates and its output; a refusal gives -1 and no output.
    fuzz_support::check (rate > 0.0 ? isSupportedNamRate ((float) rate) && files.output.existsAsFile() : rate == -1.0);
    return 0;
}
