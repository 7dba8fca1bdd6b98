// Times the clone analysis at 48 kHz on the reference recording, stage by stage, with a model
// output made beforehand by the analysis' own chain. Run by hand; prints its figures.

#include "import/CloneTestSupport.h"

#include <chrono>
#include <ctime>
#include <cstdio>

int main()
{
    using Clock = std::chrono::steady_clock;
    constexpr float fs = 48000.0f;
    const auto reference = import_test::referenceAt (fs);
    if (reference.empty())
    {
        std::fprintf (stderr, "no reference recording at %s\n",
                      import_test::referenceRecording().getFullPathName().toRawUTF8());
        return 1;
    }
    const auto output = import_test::renderSynthetic (reference, fs, {});

    juce::TemporaryFile referenceFile (".wav"), outputFile (".wav");
    import_test::writeWav (referenceFile.getFile(), reference, fs);
    import_test::writeWav (outputFile.getFile(), output, fs);

    // Stage by stage through the analyser, as analyseClone runs it.
    auto analyser = std::make_unique<CloneAnalyser>();
    // Wall time, and the processor time of this process (the machine may be shared).
    auto last = Clock::now();
    auto lastCpu = std::clock();
    const auto start = last;
    const auto startCpu = lastCpu;
    auto lap = [&] (const char* name)
    {
        const auto now = Clock::now();
        const auto cpu = std::clock();
        std::printf ("  %-22s %7.3f s  (cpu %.3f s)\n", name, std::chrono::duration<double> (now - last).count(),
                     (double) (cpu - lastCpu) / CLOCKS_PER_SEC);
        last = now;
        lastCpu = cpu;
    };
    analyser->onStage = lap;
    std::printf ("clone analysis at 48 kHz\n");
    analyser->prepare (fs);
    analyser->loadReferenceWav (referenceFile.getFile());
    analyser->loadOutputWav (outputFile.getFile());
    lap ("prepare and load");
    const auto block = analyser->buildBlock();
    std::printf ("  %-22s %7.3f s  (cpu %.3f s)\n", "total", std::chrono::duration<double> (Clock::now() - start).count(),
                 (double) (std::clock() - startCpu) / CLOCKS_PER_SEC);
    if (block == nullptr)
    {
        std::fprintf (stderr, "no block\n");
        return 1;
    }
    std::printf ("  shaper %.4f %.4f %.4f %.4f\n", block->shaperGainPos, block->shaperGainNeg,
                 block->shaperSlopePos, block->shaperSlopeNeg);

    // The entry as the conversion calls it.
    std::vector<uint8_t> result (sizeof (CloneBlock), 0);
    const auto entry = Clock::now();
    const bool ok = analyseClone (referenceFile.getFile().getFullPathName(), outputFile.getFile().getFullPathName(),
                                  result.data(), fs, nullptr);
    std::printf ("analyseClone: %s in %.3f s\n", ok ? "block" : "no block",
                 std::chrono::duration<double> (Clock::now() - entry).count());
    return ok ? 0 : 1;
}
