// Times the .nam runner on every shared model: 10 s of 48 kHz audio (the test input repeated)
// in blocks of 1024 with the fast tanh, after an untimed reset and prewarm; five runs, median
// and minimum (wall clock; the processor time of the thread as well), beside the reference library's figures from timing.csv (and the EPYC file).
//   korvalin-nam-benchmark [nam-reference folder]
// With --model, one model alone, printing a line "RESULT model=... median_s=... min_s=..." as the
// reference library's timer does, for side-by-side runs (nam_side_by_side.py):
//   korvalin-nam-benchmark --model FILE [--runs N] [--input FILE]
#include "import/nam/NamDsp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <time.h>
#include <sstream>
#include <vector>

namespace
{
/** min and median ms of the plain-optimised build, block 1024, fast tanh, by model. */
std::map<std::string, std::pair<double, double>> readTiming (const std::filesystem::path& file)
{
    std::map<std::string, std::pair<double, double>> rows;
    std::ifstream in (file);
    std::string line;
    while (std::getline (in, line))
    {
        std::vector<std::string> cells;
        std::stringstream fields (line);
        for (std::string cell; std::getline (fields, cell, ',');)
            cells.push_back (cell);
        if (cells.size() >= 6 && cells[1].rfind ("plain-optimised", 0) == 0 && cells[2] == "1024" && cells[3] == "fast")
            rows[cells[0]] = { std::stod (cells[4]), std::stod (cells[5]) };
    }
    return rows;
}

/** This thread's processor time in ms: on a busy machine it is steadier than the wall clock. */
double threadMs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1e3 + (double) now.tv_nsec * 1e-6;
}

std::vector<float> readFloats (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    std::vector<float> values (bytes.size() / sizeof (float));
    std::memcpy (values.data(), bytes.data(), values.size() * sizeof (float));
    return values;
}

constexpr int total = 480000, block = 1024;

/** Wall clock and thread time in ms of each run over signal, sorted. */
std::pair<std::vector<double>, std::vector<double>> timeRuns (nam::DSP& model, const std::vector<float>& signal, int runs)
{
    std::vector<float> output (block);
    std::vector<double> times, cpuTimes;
    for (int run = 0; run < runs; ++run)
    {
        model.Reset (48000.0, block);
        const auto start = std::chrono::steady_clock::now();
        const auto cpuStart = threadMs();
        for (int at = 0; at < total; at += block)
        {
            const float* in = signal.data() + at;
            float* out = output.data();
            model.process (&in, &out, std::min (block, total - at));
        }
        cpuTimes.push_back (threadMs() - cpuStart);
        times.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    std::sort (times.begin(), times.end());
    std::sort (cpuTimes.begin(), cpuTimes.end());
    return { times, cpuTimes };
}

std::unique_ptr<nam::DSP> loadFast (const std::filesystem::path& path)
{
    std::ifstream file (path);
    nam::DspLoadOptions options;
    options.fastTanh = true;
    return nam::get_dsp (nlohmann::json::parse (file), options);
}
} // namespace

int main (int argc, char** argv)
{
    std::filesystem::path folder = KORVALIN_NAM_REFERENCE_DIR, single, inputFile;
    int runs = 5;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--model" && i + 1 < argc)
            single = argv[++i];
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max (1, std::atoi (argv[++i]));
        else if (arg == "--input" && i + 1 < argc)
            inputFile = argv[++i];
        else
            folder = arg;
    }
    const auto input = readFloats (inputFile.empty() ? folder / "input.f32" : inputFile);
    if (input.empty())
    {
        std::fprintf (stderr, "no input in %s\n", folder.c_str());
        return 2;
    }
    std::vector<float> signal (total);
    for (int i = 0; i < total; ++i)
        signal[(std::size_t) i] = input[(std::size_t) i % input.size()];

    if (! single.empty())
    {
        const auto model = loadFast (single);
        const auto [times, cpuTimes] = timeRuns (*model, signal, runs);
        std::printf ("RESULT model=%s runs=%d min_s=%.6f median_s=%.6f cpu_min_s=%.6f\n", single.stem().c_str(), runs,
                     times.front() * 1e-3, times[(std::size_t) runs / 2] * 1e-3, cpuTimes.front() * 1e-3);
        return 0;
    }

    const auto xeon = readTiming (folder / "timing.csv");
    const auto epyc = readTiming (folder / "timing-amd-epyc.csv");
    std::vector<std::filesystem::path> models;
    for (const auto& entry : std::filesystem::directory_iterator (folder / "models"))
        if (entry.path().extension() == ".nam")
            models.push_back (entry.path());
    std::sort (models.begin(), models.end());

    std::printf ("ms per 10 s of 48 kHz audio, block 1024, fast tanh; reference: plain-optimised build\n");
    std::printf ("%-24s %9s %9s %9s | %9s %9s %7s | %9s %9s %7s\n", "model", "median", "min", "cpu min", "xeon med", "xeon min",
                 "ratio", "epyc med", "epyc min", "ratio");
    for (const auto& path : models)
    {
        const auto name = path.stem().string();
        const auto model = loadFast (path);
        const auto timed = timeRuns (*model, signal, runs);
        const auto& times = timed.first;
        const auto& cpuTimes = timed.second;
        const auto print = [&] (const std::map<std::string, std::pair<double, double>>& table) {
            const auto it = table.find (name);
            if (it == table.end())
                std::printf (" | %9s %9s %7s", "-", "-", "-");
            else
                std::printf (" | %9.1f %9.1f %7.2f", it->second.first, it->second.second, times.front() / it->second.second);
        };
        std::printf ("%-24s %9.1f %9.1f %9.1f", name.c_str(), times[(std::size_t) runs / 2], times.front(), cpuTimes.front());
        print (xeon);
        print (epyc);
        std::printf ("\n");
    }
    return 0;
}
