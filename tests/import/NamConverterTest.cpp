// The model run over a reference and the whole conversion's failure paths, on small models.
#include "harness/Harness.h"
#include "import/CloneTestSupport.h"
#include "import/ImportTestSupport.h"
#include "import/NamConverter.h"
#include "import/Resample.h"
#include "import/WavConvert.h"
#include "import/nam/NamDsp.h"
#include "import/nam/NamTestModels.h"
#include "platform/DebugLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Calls = std::vector<std::pair<int, int>>;

/** The "[NAM] " lines logged while it lives. */
class NamLog
{
public:
    // Registers a DebugLogger observer that keeps only lines starting with "[NAM] ". The observer
    // captures this, so the object must outlive every logging call it should see. The destructor
    // passes an empty function so no later line reaches a destroyed object.
    NamLog()
    {
        DebugLogger::getInstance().setObserver ([this] (const juce::String& line)
        {
            if (line.startsWith ("[NAM] "))
                seen.add (line);
        });
    }
    ~NamLog() { DebugLogger::getInstance().setObserver ({}); }

    // Returns a copy, so callers can keep the result after the NamLog is gone.
    juce::StringArray lines() const { return seen; }

private:
    juce::StringArray seen;
};

/** Each line starts with its expected prefix, in order, and there are no others. */
void expectLines (const juce::StringArray& lines, const juce::StringArray& prefixes)
{
    // ASSERT_EQ returns only from this helper, not from the test, and it stops before indexing
    // past the shorter array. The message dumps every captured line to show which one was extra or
    // missing.
    ASSERT_EQ (lines.size(), prefixes.size()) << lines.joinIntoString ("\n");
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE (lines[i].startsWith (prefixes[i])) << lines[i] << " / " << prefixes[i];
}

// Replaces any earlier content with the dumped JSON and returns the same file, so a test can write
// and use the path in one expression.
juce::File writeModel (const juce::File& file, nlohmann::json model)
{
    file.replaceWithText (model.dump());
    return file;
}

// The model is taken by value, so the caller's JSON is left unchanged.
nlohmann::json withRate (nlohmann::json model, double rate)
{
    // A rate of 0.0 removes the key, leaving a model with no rate (for example the LSTM case). Any
    // other value is written as is, such as 44100.0.
    if (rate == 0.0)
        model.erase ("sample_rate");
    else
        model["sample_rate"] = rate;
    return model;
}

/** The model's own output for the samples, times 0.31, block by block as the run feeds it. */
std::vector<float> expectedOutput (const nlohmann::json& model, double rate, const std::vector<float>& input)
{
    // The model is loaded with fastTanh enabled. The comparison in RunsSmallModelsAtTheirRates
    // tolerates only 1.5 steps of 16-bit quantisation against this output.
    nam::DspLoadOptions options;
    options.fastTanh = true;
    auto dsp = nam::get_dsp (model, options);
    // Reset with the run rate and a maximum block of 1024, the block size the loop below uses.
    dsp->Reset (rate, 1024);
    std::vector<float> out (input.size());
    // Fed in 1024-sample blocks with a short last block. For example, 2229 samples go in as 1024,
    // 1024 and 181.
    for (size_t start = 0; start < input.size(); start += 1024)
    {
        const int n = (int) std::min<size_t> (1024, input.size() - start);
        const float* in = input.data() + start;
        float* o = out.data() + start;
        dsp->process (&in, &o, n);
    }
    for (auto& y : out)
        y *= 0.31f;
    return out;
}

struct Fixture
{
    testing_support::ScopedTempHome home;
    juce::File folder = home.home().getChildFile ("clone");
    juce::File input = folder.getChildFile ("ref.wav");
    juce::File output = folder.getChildFile ("out.wav");

    // Writes seeded noise (seed 7), halved, as a 44.1 kHz WAV, so every run of a test sees the
    // same reference.
    explicit Fixture (int samples = 2048)
    {
        folder.createDirectory();
        auto signal = import_test::noise (samples, 7);
        for (auto& v : signal)
            v *= 0.5f;
        import_test::writeWav (input, signal, 44100.0);
    }

    // Resolves a name in getCacheFolder(), where converted copies of the reference are expected,
    // such as "48000.wav".
    juce::File cacheFile (const juce::String& name) const { return juce::File (getCacheFolder()).getChildFile (name); }
};
} // namespace

TEST (NamConverter, RunsSmallModelsAtTheirRates)
{
    struct Case
    {
        const char* what;
        nlohmann::json model;
        double fileRate;    // 0: none in the file
        double runRate;
        Calls progress;
    };
    // Progress is one call per block of 1024, as (block index, sample count divided by 1024
    // rounded down). At 44.1 kHz, 2048 samples give two blocks and a total of 2. At 48 kHz, 2229
    // samples give three blocks but still a total of 2.
    const Case cases[] = {
        { "linear at 44.1 kHz", namtest::linearModel(), 44100.0, 44100.0, { { 0, 2 }, { 1, 2 } } },
        // 2048 samples become 2229 at 48 kHz: a third, short block.
        { "WaveNet at 48 kHz", namtest::waveNetModel(), 48000.0, 48000.0, { { 0, 2 }, { 1, 2 }, { 2, 2 } } },
        { "LSTM without a rate", namtest::lstmModel(), 0.0, 48000.0, { { 0, 2 }, { 1, 2 }, { 2, 2 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Fixture f;
        // The LSTM case strips the rate, and the run is then expected to fall back to 48000 and
        // log a warning.
        const auto model = withRate (c.model, c.fileRate);
        const auto namFile = writeModel (f.folder.getChildFile ("m.nam"), model);
        NamLog log;
        Calls calls;
        // getNamOutput returns the rate the model ran at; the failure tests expect -1.0 and the
        // cancel tests -2.0.
        const double rate = getNamOutput (namFile.getFullPathName().toStdString(), f.input.getFullPathName(),
                                          f.output.getFullPathName(), [&] (int d, int t) { calls.emplace_back (d, t); }, nullptr);
        EXPECT_EQ (rate, c.runRate);
        EXPECT_EQ (calls, c.progress);

        // The samples the model saw: the reference itself, or its copy at the model's rate.
        const bool converted = c.runRate != 44100.0;
        double readRate = 0.0;
        // When the model's rate is not 44100, the model is expected to have read the cached copy
        // named by namNumberText of the rate. That copy is read back here so the expected output
        // comes from the exact same samples.
        const auto seen = import_test::readAudio (converted ? f.cacheFile (namNumberText (c.runRate) + ".wav") : f.input, readRate);
        EXPECT_EQ (readRate, c.runRate);
        const auto expected = expectedOutput (model, c.runRate, seen);

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // The output must be 16-bit stereo at the run rate and exactly as long as the samples the
        // model saw.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (f.output));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, c.runRate);
        ASSERT_EQ (reader->lengthInSamples, (juce::int64) seen.size());
        juce::AudioBuffer<float> written (2, (int) seen.size());
        reader->read (&written, 0, (int) seen.size(), 0, true, true);
        float worst = 0.0f;
        for (int i = 0; i < written.getNumSamples(); ++i)
        {
            // Both channels must carry the same sample. The largest error against the model's own
            // output must stay under 1.5 steps of 16-bit quantisation.
            EXPECT_EQ (written.getSample (0, i), written.getSample (1, i));
            worst = std::max (worst, std::abs (written.getSample (0, i) - expected[(size_t) i]));
        }
        EXPECT_LT (worst, 1.5f / 32768.0f);

        // The four header lines come first. The model rate is logged as "-1" when the file has
        // none, otherwise as namNumberText of the file's rate.
        juce::StringArray lines { "[NAM] ========== getNamOutput start ==========",
                                  "[NAM] namFile: " + namFile.getFullPathName(),
                                  "[NAM] inputFile: " + f.input.getFullPathName(),
                                  "[NAM] outputFile: " + f.output.getFullPathName(),
                                  "[NAM] model sampleRate: " + juce::String (c.fileRate == 0.0 ? "-1" : namNumberText (c.fileRate))
                                      + " in_channels=1 out_channels=1" };
        if (c.fileRate == 0.0)
            lines.add ("[NAM] WARN sampleRate<=0, using 48000");
        if (converted)
            lines.add ("[NAM] converting input sampleRate to " + namNumberText (c.runRate));
        // The peak lines are matched by prefix only, because their values depend on the noise.
        lines.addArray ({ "[NAM] audioread: fs=" + namNumberText (c.runRate) + " samples=" + juce::String ((int) seen.size()),
                          "[NAM] input peak (first 1000): 0.", "[NAM] output peak: ",
                          "[NAM] audiowrite done: " + f.output.getFullPathName(),
                          "[NAM] ========== getNamOutput end ==========" });
        // The fallback warning and the conversion line appear only in the cases that trigger them,
        // so the count check also proves they are absent otherwise.
        expectLines (log.lines(), lines);
    }
}

TEST (NamConverter, SeventySecondsAt48kHzReportEveryBlock)
{
    Fixture f (70 * 44100);
    const auto namFile = writeModel (f.folder.getChildFile ("m.nam"), namtest::linearModel());
    // 70 s at 44.1 kHz becomes 3360000 samples at 48 kHz, which is 3281 full blocks plus one of
    // 256. That gives 3282 calls, each with a total of 3281.
    Calls calls;
    EXPECT_EQ (getNamOutput (namFile.getFullPathName().toStdString(), f.input.getFullPathName(), f.output.getFullPathName(),
                             [&] (int d, int t) { calls.emplace_back (d, t); }, nullptr),
               48000.0);
    ASSERT_EQ (calls.size(), 3282u);   // 3360000 samples: the last block holds 256
    EXPECT_EQ (calls.front(), std::make_pair (0, 3281));
    EXPECT_EQ (calls.back(), std::make_pair (3281, 3281));
}

TEST (NamConverter, CancelledBeforeTheFirstBlock)
{
    Fixture f;
    const auto namFile = writeModel (f.folder.getChildFile ("m.nam"), withRate (namtest::linearModel(), 44100.0));
    // The flag is already set, so the run is expected to stop after reading the input and before
    // the first block. No progress call is made and no output file is written.
    const std::atomic<bool> cancel { true };
    NamLog log;
    Calls calls;
    // A zero-filled result buffer. Here only the return value, the progress calls, the output file
    // and the log are checked.
    std::vector<uint8_t> result (8840, 0);
    // namConverterCloData takes the input path first and the model path third, unlike
    // getNamOutput.
    EXPECT_FALSE (namConverterCloData (f.input.getFullPathName(), f.output.getFullPathName(), namFile.getFullPathName().toStdString(),
                                       result.data(), [&] (int d, int t) { calls.emplace_back (d, t); }, &cancel));
    EXPECT_TRUE (calls.empty());
    EXPECT_FALSE (f.output.exists());
    const auto lines = log.lines();
    ASSERT_GE (lines.size(), 3);
    EXPECT_TRUE (lines[lines.size() - 3].startsWith ("[NAM] input peak"));
    EXPECT_EQ (lines[lines.size() - 2], "[NAM] cancelled");
    // -2 marks a cancelled run, while the load failures below end with fs=-1.
    EXPECT_EQ (lines[lines.size() - 1], "[NAM] namConverterCloData abort: fs=-2");
}

TEST (NamConverter, ModelsThatCannotRunGiveMinusOne)
{
    Fixture f;
    auto badWeights = namtest::linearModel();
    // A three-value weight list that the runner refuses, giving the "refused by the runner" case.
    badWeights["weights"] = namtest::weightList (3);
    struct Case { const char* what; std::function<juce::String (const juce::File&)> make; juce::String line; };
    const Case cases[] = {
        { "missing", [] (const juce::File& d) { return d.getChildFile ("none.nam").getFullPathName(); },
          "[NAM] ERROR nam file not found: " },
        { "a folder", [] (const juce::File& d) { return d.getFullPathName(); }, "[NAM] ERROR nam file not found: " },
        { "no path", [] (const juce::File&) { return juce::String(); }, "[NAM] ERROR nam file not found: " },
        { "empty", [] (const juce::File& d) { auto m = d.getChildFile ("empty.nam"); m.replaceWithText ({}); return m.getFullPathName(); },
          "[NAM] ERROR nam file is empty" },
        { "broken JSON", [] (const juce::File& d) { auto m = d.getChildFile ("b.nam"); m.replaceWithText ("{\"version\": "); return m.getFullPathName(); },
          "[NAM] ERROR get_dsp failed: " },
        { "refused by the runner", [&] (const juce::File& d) { return writeModel (d.getChildFile ("w.nam"), badWeights).getFullPathName(); },
          "[NAM] ERROR get_dsp failed: " },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto path = c.make (f.folder);
        NamLog log;
        std::vector<uint8_t> result (8840, 0);
        EXPECT_FALSE (namConverterCloData (f.input.getFullPathName(), f.output.getFullPathName(), path.toStdString(),
                                           result.data(), nullptr, nullptr));
        const auto lines = log.lines();
        // Six lines: the four header lines, the error, and the abort line. No model rate line
        // appears, because the model never loads.
        ASSERT_EQ (lines.size(), 6) << lines.joinIntoString ("\n");
        // Not-found lines must end with the exact path given, even when it is empty or a folder.
        // get_dsp lines must carry a reason after the prefix. The empty-file line must match
        // exactly.
        if (c.line.contains ("not found"))
            EXPECT_EQ (lines[4], c.line + path);
        else if (c.line.contains ("get_dsp"))
            EXPECT_TRUE (lines[4].startsWith (c.line) && lines[4].length() > c.line.length()) << lines[4];   // with the reason
        else
            EXPECT_EQ (lines[4], c.line);
        EXPECT_EQ (lines[5], "[NAM] namConverterCloData abort: fs=-1");
        EXPECT_FALSE (f.output.exists());
    }
}

TEST (NamConverter, RatesWithoutAnAnalysisAreRefusedBeforeAnyWork)
{
    Fixture f;
    // Each rate is one the run does not accept. It must return -1 right after logging the model
    // rate, with no cached copy at that rate and no output.
    for (double rate : { 22050.0, 88200.0, 1e9, 5.0 })
    {
        SCOPED_TRACE (rate);
        const auto namFile = writeModel (f.folder.getChildFile ("m.nam"), withRate (namtest::linearModel(), rate));
        NamLog log;
        EXPECT_EQ (getNamOutput (namFile.getFullPathName().toStdString(), f.input.getFullPathName(), f.output.getFullPathName(),
                                 nullptr, nullptr),
                   -1.0);
        const auto lines = log.lines();
        // Six lines: the four header lines, the rate line and the refusal. getNamOutput adds no
        // abort line, unlike namConverterCloData.
        ASSERT_EQ (lines.size(), 6);
        EXPECT_EQ (lines[4], "[NAM] model sampleRate: " + namNumberText (rate) + " in_channels=1 out_channels=1");
        EXPECT_EQ (lines[5], "[NAM] ERROR unsupported sampleRate: " + namNumberText (rate));
        EXPECT_FALSE (f.cacheFile (namNumberText (rate) + ".wav").exists());
        EXPECT_FALSE (f.output.exists());
    }
    // namNumberText prints 1e9 without an exponent and keeps six significant digits:
    // 0.000123456789 becomes "0.000123457".
    EXPECT_EQ (namNumberText (1e9), "1000000000");
    EXPECT_EQ (namNumberText (0.000123456789), "0.000123457");
}

TEST (NamConverter, SilentModelWritesZerosAndWarns)
{
    Fixture f;
    auto silent = withRate (namtest::linearModel(), 44100.0);
    // All-zero weights make the linear model output zero for any input. The run still succeeds at
    // 44100, writes 2048 zero samples, and warns.
    silent["weights"] = { 0.0, 0.0, 0.0, 0.0 };
    const auto namFile = writeModel (f.folder.getChildFile ("m.nam"), silent);
    NamLog log;
    EXPECT_EQ (getNamOutput (namFile.getFullPathName().toStdString(), f.input.getFullPathName(), f.output.getFullPathName(),
                             nullptr, nullptr),
               44100.0);
    EXPECT_TRUE (log.lines().contains ("[NAM] WARN output is silent (all zeros)"));
    double rate = 0.0;
    const auto written = import_test::readAudio (f.output, rate);
    ASSERT_EQ (written.size(), 2048u);
    EXPECT_TRUE (std::all_of (written.begin(), written.end(), [] (float v) { return v == 0.0f; }));
}

TEST (NamConverter, ModelsWithMoreThanOneChannelAreRefusedBeforeTheReset)
{
    // Applies the edit to the config, then replaces the weights with a list of the given length.
    // Both changes stay local because the model is taken by value.
    const auto edited = [] (nlohmann::json model, int weights, std::function<void (nlohmann::json&)> edit) {
        edit (model["config"]);
        model["weights"] = namtest::weightList (weights);
        return model;
    };
    struct Case { const char* what; nlohmann::json model; int inputs, outputs; };
    const Case cases[] = {
        { "Linear, two inputs", edited (namtest::linearModel(), 4, [] (auto& c) { c["in_channels"] = 2; }), 2, 1 },
        { "Linear, two outputs", edited (namtest::linearModel(), 4, [] (auto& c) { c["out_channels"] = 2; }), 1, 2 },
        { "ConvNet, two inputs", edited (namtest::convNetModel(), 23, [] (auto& c) { c["in_channels"] = 2; }), 2, 1 },
        { "LSTM, two inputs", edited (namtest::lstmModel(), 47, [] (auto& c) { c["in_channels"] = 2; c["input_size"] = 2; }), 2, 1 },
        { "WaveNet, head of size 2", edited (namtest::waveNetModel(), 27, [] (auto& c) { c["layers"][0]["head_size"] = 2; }), 1, 2 },
        { "WaveNet, two inputs",
          edited (namtest::waveNetModel(), 28, [] (auto& c) {
              c["in_channels"] = 2;
              c["layers"][0]["input_size"] = 2;
              c["layers"][0]["condition_size"] = 2;
          }),
          2, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Fixture f;
        const auto namFile = writeModel (f.folder.getChildFile ("m.nam"), c.model);
        NamLog log;
        std::vector<uint8_t> result (8840, 0);
        EXPECT_FALSE (namConverterCloData (f.input.getFullPathName(), f.output.getFullPathName(), namFile.getFullPathName().toStdString(),
                                           result.data(), nullptr, nullptr));
        const auto counts = "in_channels=" + juce::String (c.inputs) + " out_channels=" + juce::String (c.outputs);
        // The test models log 48000 as their rate. The channel error must follow the rate line
        // immediately, with the same counts, and the abort with fs=-1 must come last.
        expectLines (log.lines(), { "[NAM] ========== getNamOutput start", "[NAM] namFile: ", "[NAM] inputFile: ", "[NAM] outputFile: ",
                                    "[NAM] model sampleRate: 48000 " + counts, "[NAM] ERROR unsupported channels: " + counts,
                                    "[NAM] namConverterCloData abort: fs=-1" });
        // No cached copy at 48000 shows that the refusal came before the reference was converted.
        EXPECT_FALSE (f.cacheFile ("48000.wav").exists());
        EXPECT_FALSE (f.output.exists());
    }
}

TEST (NamConverter, PrewarmsLongerThanTenSecondsOfAudioAreRefused)
{
    // One layer of kernel 2: the prewarm is 1 + the dilation.
    struct Case { double rate; int dilation; bool runs; };
    // The limit is 10 s of samples. At 44.1 kHz a dilation of 440999 gives a prewarm of 441000,
    // exactly 10 s, which runs, while 441000 gives 441001, which is refused. 480001 at 48 kHz and
    // 1048577 at 96 kHz are also over.
    const Case cases[] = {
        { 44100.0, 440999, true },
        { 44100.0, 441000, false },
        { 48000.0, 480000, false },
        { 96000.0, 1 << 20, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dilation);
        Fixture f;
        auto model = withRate (namtest::waveNetModel(), c.rate);
        model["config"]["layers"][0]["dilations"] = { c.dilation };
        const auto namFile = writeModel (f.folder.getChildFile ("m.nam"), model);
        NamLog log;
        const double rate = getNamOutput (namFile.getFullPathName().toStdString(), f.input.getFullPathName(),
                                          f.output.getFullPathName(), nullptr, nullptr);
        EXPECT_EQ (rate, c.runs ? c.rate : -1.0);
        EXPECT_EQ (f.output.exists(), c.runs);
        const auto lines = log.lines();
        // The refusal names the prewarm (dilation + 1) and the rate, and it must be the last line
        // logged.
        const auto refusal = "[NAM] ERROR prewarm too long: " + juce::String (c.dilation + 1) + " samples at " + namNumberText (c.rate);
        EXPECT_EQ (lines.contains (refusal), ! c.runs) << lines.joinIntoString ("\n");
        if (! c.runs)
        {
            EXPECT_EQ (lines[lines.size() - 1], refusal);
            // A refused prewarm must leave no cached copy at the model's rate.
            EXPECT_FALSE (f.cacheFile (namNumberText (c.rate) + ".wav").exists());
        }
    }
}

TEST (NamConverter, CancelEndsALongPrewarmBeforeItsNextBlock)
{
    // 4096 layers of 2 channels, one of them of dilation 900000: some 880 prewarm blocks of
    // 1024 at 96 kHz (within the 10 s bound), each taking tens of milliseconds.
    constexpr int layers = 4096, channels = 2;
    auto model = withRate (namtest::waveNetModel(), 96000.0);
    auto& array = model["config"]["layers"][0];
    array["channels"] = channels;
    std::vector<int> dilations (layers, 1);
    dilations[0] = 900000;
    array["dilations"] = dilations;
    // Sized for this layout so the model loads: 2 + 4096 × (3·2·2 + 3·2) + 2 + 2 = 73734 values.
    model["weights"] = namtest::weightList (channels + layers * (3 * channels * channels + 3 * channels) + channels + 2);
    for (auto& w : model["weights"])
        w = w.get<double>() / 30.0;

    Fixture f;
    const auto namFile = writeModel (f.folder.getChildFile ("m.nam"), model);
    std::atomic<bool> cancel { false }, loaded { false }, ended { false };
    std::mutex linesLock;
    juce::StringArray lines;
    // A hand-written observer instead of NamLog, so it can also set loaded when the rate line
    // appears. The lock guards lines against calls from whichever thread logs.
    DebugLogger::getInstance().setObserver ([&] (const juce::String& line)
    {
        if (! line.startsWith ("[NAM] "))
            return;
        const std::lock_guard<std::mutex> lock (linesLock);
        lines.add (line);
        if (line.startsWith ("[NAM] model sampleRate"))
            loaded = true;
    });
    using Clock = std::chrono::steady_clock;
    std::atomic<Clock::rep> cancelledAt { 0 };
    // Waits until the model has loaded, or the run has already returned, then cancels 700 ms
    // later. The ended check keeps the thread from spinning forever if the rate line never comes.
    std::thread canceller ([&]
    {
        while (! loaded.load() && ! ended.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        // Well into the prewarm.
        std::this_thread::sleep_for (std::chrono::milliseconds (700));
        // The moment is stored as a raw tick count so it fits in a std::atomic.
        cancelledAt = Clock::now().time_since_epoch().count();
        cancel = true;
    });
    const double rate = getNamOutput (namFile.getFullPathName().toStdString(), f.input.getFullPathName(), f.output.getFullPathName(),
                                      nullptr, &cancel);
    const auto returned = Clock::now();
    // Set before join so the canceller's wait loop can end even if loaded was never set.
    ended = true;
    canceller.join();
    // Cleared before the checks, because the observer refers to locals of this test.
    DebugLogger::getInstance().setObserver ({});

    EXPECT_EQ (rate, -2.0);
    // The ticks are rebuilt into a time point. The run must return within 3000 ms of the cancel,
    // which bounds the work done after the flag is set.
    const auto afterCancel = returned - Clock::time_point (Clock::duration (cancelledAt.load()));
    EXPECT_LT (std::chrono::duration_cast<std::chrono::milliseconds> (afterCancel).count(), 3000);
    ASSERT_GE (lines.size(), 2);
    EXPECT_TRUE (lines[lines.size() - 2].startsWith ("[NAM] input peak")) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[lines.size() - 1], "[NAM] cancelled");
    EXPECT_FALSE (f.output.exists());
}

TEST (NamConverter, FilesLargerThan64MiBAreRefusedBeforeTheyAreRead)
{
    Fixture f;
    const auto text = withRate (namtest::linearModel(), 44100.0).dump();
    // 64 MiB is 67108864 bytes. A file of exactly that size must load and run at 44100, while one
    // byte more must be refused.
    for (const juce::int64 size : { juce::int64 (64) << 20, (juce::int64 (64) << 20) + 1 })
    {
        SCOPED_TRACE (size);
        // The model, then spaces up to the size.
        const auto namFile = f.folder.getChildFile ("big.nam");
        // FileOutputStream appends to an existing file, so the old file is deleted first to make
        // the size come out exact.
        namFile.deleteFile();
        {
            juce::FileOutputStream out (namFile);
            ASSERT_TRUE (out.openedOk());
            out.write (text.data(), text.size());
            // The padding is spaces after the JSON, which the parser accepts as whitespace, so the
            // accepted case loads normally.
            out.writeRepeatedByte (' ', (size_t) (size - (juce::int64) text.size()));
        }
        ASSERT_EQ (namFile.getSize(), size);
        NamLog log;
        const bool refused = size > (juce::int64 (64) << 20);
        EXPECT_EQ (getNamOutput (namFile.getFullPathName().toStdString(), f.input.getFullPathName(), f.output.getFullPathName(),
                                 nullptr, nullptr),
                   refused ? -1.0 : 44100.0);
        const auto lines = log.lines();
        ASSERT_GE (lines.size(), 5);
        if (refused)
        {
            // Five lines: the four header lines and the size error, with no model rate line
            // because the file was never read.
            EXPECT_EQ (lines.size(), 5);
            EXPECT_EQ (lines[4], "[NAM] ERROR nam file is too large: 67108865 bytes");
        }
        else
        {
            EXPECT_EQ (lines[4], "[NAM] model sampleRate: 44100 in_channels=1 out_channels=1");
        }
        // Removes this iteration's output so the next iteration starts without one.
        f.output.deleteFile();
    }
    // Removes the 64 MiB file from the temporary home.
    f.folder.getChildFile ("big.nam").deleteFile();
}

TEST (NamConverter, OutputThatIsNotFiniteEndsTheRunBeforeTheFileIsWritten)
{
    // Taps and bias at the top of the float range: the sums overflow to an infinity.
    for (const double sign : { 1.0, -1.0 })
    {
        SCOPED_TRACE (sign);
        Fixture f;
        auto model = withRate (namtest::linearModel(), 44100.0);
        model["weights"] = { sign * 3e38, sign * 3e38, sign * 3e38, sign * 3e38 };
        const auto namFile = writeModel (f.folder.getChildFile ("m.nam"), model);
        NamLog log;
        std::vector<uint8_t> result (8840, 0);
        EXPECT_FALSE (namConverterCloData (f.input.getFullPathName(), f.output.getFullPathName(), namFile.getFullPathName().toStdString(),
                                           result.data(), nullptr, nullptr));
        const auto lines = log.lines();
        ASSERT_GE (lines.size(), 2);
        // The non-finite error comes second to last, with the frame number after the prefix,
        // followed by the abort with fs=-1.
        EXPECT_TRUE (lines[lines.size() - 2].startsWith ("[NAM] ERROR output is not finite at frame ")) << lines.joinIntoString ("\n");
        EXPECT_EQ (lines[lines.size() - 1], "[NAM] namConverterCloData abort: fs=-1");
        EXPECT_FALSE (f.output.exists());
    }
}

TEST (NamConverter, ModelAt44kHzReadsTheReferenceWhileTheAnalysisGetsItsCopy)
{
    testing_support::ScopedTempHome home;
    const auto reference = import_test::referenceRecording();
    ASSERT_TRUE (reference.existsAsFile());
    // A model at the reference's own rate, so no conversion line is expected.
    const auto namFile = writeModel (home.home().getChildFile ("m.nam"), withRate (namtest::waveNetModel(), 44100.0));
    const auto output = home.home().getChildFile ("out.wav");
    const auto copy = juce::File (getCacheFolder()).getChildFile ("44100.wav");
    // Deleted first so that its presence afterwards shows this run wrote the cached copy, even
    // though the model read the reference directly.
    copy.deleteFile();

    NamLog log;
    Calls calls;
    std::vector<uint8_t> result (8840, 0);
    const bool made = namConverterCloData (reference.getFullPathName(), output.getFullPathName(), namFile.getFullPathName().toStdString(),
                                           result.data(), [&] (int d, int t) { calls.emplace_back (d, t); }, nullptr);
    const auto lines = log.lines();
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("converting input sampleRate"));
    EXPECT_TRUE (lines.contains ("[NAM] inputFile: " + reference.getFullPathName()));
    EXPECT_TRUE (copy.existsAsFile());
    EXPECT_TRUE (output.existsAsFile());
    ASSERT_FALSE (calls.empty());
    // The finished block is reported last, and only when there is one.
    EXPECT_EQ (made, calls.back() == std::make_pair (-1, -1));
    // A successful call is expected to leave these four bytes at the start of the result, and a
    // failed one is expected not to.
    EXPECT_EQ (made, std::memcmp (result.data(), "KXDA", 4) == 0);
}
