// Times the whole clone conversion, from the reference recording to the finished block, on one
// worker thread, stage by stage, for the shared standard WaveNet (no rate in its file: 48 kHz)
// and A2. Run by hand; prints its figures.
//   korvalin-clone-conversion-benchmark [models folder]
// With --blocks, for every model in the folder it writes instead the finished block (<model>.block,
// 8840 bytes) and the upload record made of it (<model>.record, 8220 bytes) to the given folder,
// so that the output of two builds can be compared:
//   korvalin-clone-conversion-benchmark --blocks OUTDIR [models folder]

#include "import/CloneTestSupport.h"
#include "import/CloneAnalyser.h"
#include "import/CloneUpload.h"
#include "import/NamConverter.h"
#include "import/WavConvert.h"
#include "platform/DebugLogger.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double seconds (Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double> (to - from).count();
}

/** The calling thread's processor time: steadier than the wall clock on a busy machine. */
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

/** A moment of the worker: wall clock and its processor time. */
struct Stamp
{
    Clock::time_point wall;
    double cpu = 0.0;
    static Stamp now() { return { Clock::now(), threadCpuSeconds() }; }
};

void printStage (const char* name, const Stamp& from, const Stamp& to)
{
    std::printf ("  %-26s %7.3f s  (cpu %.3f s)\n", name, seconds (from.wall, to.wall), to.cpu - from.cpu);
}

/** One conversion as the import dialog runs it, the stage ends taken from its log lines and
    progress: resampling (up to the first model block), model run, output file, analysis. */
bool timeConversion (const juce::File& model, const juce::String& reference, const juce::String& output)
{
    juce::File (output).deleteFile();
    Stamp start, firstBlock, lastBlock, written, done;
    bool firstSeen = false;
    DebugLogger::getInstance().setObserver ([&] (const juce::String& line)
    {
        if (line.startsWith ("[NAM] audiowrite done"))
            written = Stamp::now();
        if (line.contains ("ERROR") || line.contains ("WARN") || line.contains ("sampleRate"))
            std::printf ("  %s\n", line.toRawUTF8());
    });
    std::vector<uint8_t> block (sizeof (CloneBlock), 0);
    bool made = false;
    std::thread worker ([&]
    {
        start = Stamp::now();
        made = namConverterCloData (reference, output, model.getFullPathName().toStdString(), block.data(), [&] (int d, int t)
        {
            if (t >= 1 && ! firstSeen)
            {
                firstSeen = true;
                firstBlock = Stamp::now();
            }
            if (t >= 1 && d == t)
                lastBlock = Stamp::now();
        }, nullptr);
        done = Stamp::now();
    });
    worker.join();
    DebugLogger::getInstance().setObserver ({});
    std::printf ("%s: %s\n", model.getFileName().toRawUTF8(), made ? "block made" : "NO BLOCK");
    if (! firstSeen)
        return false;
    printStage ("resampling, load, reset", start, firstBlock);
    printStage ("model run", firstBlock, lastBlock);
    printStage ("output file", lastBlock, written);
    printStage ("analysis (with its copy)", written, done);
    printStage ("whole conversion", start, done);
    return made;
}
/** Writes the block and the upload record of every model in the folder; false when one fails. */
bool writeBlocks (const juce::File& models, const juce::File& folder, const juce::String& reference, const juce::String& output)
{
    folder.createDirectory();
    bool ok = true;
    for (const auto& model : models.findChildFiles (juce::File::findFiles, false, "*.nam"))
    {
        std::vector<uint8_t> block (sizeof (CloneBlock), 0);
        const bool made = namConverterCloData (reference, output, model.getFullPathName().toStdString(), block.data(), {}, nullptr);
        CloneBlock upload {};
        if (! made || ! makeCloneUploadBlock (&upload, reinterpret_cast<const CloneBlock*> (block.data())))
        {
            std::printf ("%s: NO BLOCK\n", model.getFileName().toRawUTF8());
            ok = false;
            continue;
        }
        const auto record = makeCloneDataRecord (0, model.getFileNameWithoutExtension(), upload);
        folder.getChildFile (model.getFileNameWithoutExtension() + ".block").replaceWithData (block.data(), block.size());
        folder.getChildFile (model.getFileNameWithoutExtension() + ".record").replaceWithData (&record, sizeof (record));
        std::printf ("%s: block written\n", model.getFileName().toRawUTF8());
    }
    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    const auto reference = import_test::referenceRecording();
    if (! reference.existsAsFile())
    {
        std::fprintf (stderr, "no reference recording at %s\n", reference.getFullPathName().toRawUTF8());
        return 1;
    }
    // The models folder: the last argument, else the shared reference data's.
    const bool blocks = argc > 2 && juce::String (argv[1]) == "--blocks";
    const int folderArg = blocks ? 3 : 1;
    const juce::File models (argc > folderArg ? juce::String (argv[folderArg]) : juce::String (KORVALIN_NAM_REFERENCE_DIR "/models"));
    const auto output = juce::File (getCacheFolder()).getChildFile ("bench_output.wav").getFullPathName();
    if (blocks)
        return writeBlocks (models, juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]), reference.getFullPathName(), output) ? 0 : 1;

    // The resampling of the reference alone, for comparison with the first stage.
    const auto t0 = Clock::now();
    const auto copy = resampleWavToRate (reference.getFullPathName(), 48000.0);
    std::printf ("reference to 48 kHz alone: %.3f s (%s)\n\n", seconds (t0, Clock::now()), copy.isNotEmpty() ? "written" : "FAILED");

    bool ok = true;
    for (const char* name : { "wavenet_a1_standard.nam", "A2.nam" })
        ok = timeConversion (models.getChildFile (name), reference.getFullPathName(), output) && ok;
    return ok ? 0 : 1;
}
