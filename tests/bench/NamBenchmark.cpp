// Times the .nam runner on every shared model: 10 s of 48 kHz audio (the test input repeated)
// in blocks of 1024 with the fast tanh, after an untimed reset and prewarm; five runs, median
// and minimum (wall clock; the processor time of the thread as well), beside the reference library's figures from timing.csv (and the EPYC file).
//   korvalin-nam-benchmark [nam-reference folder]
#include "import/nam/NamDsp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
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
} // namespace

int main (int argc, char** argv)
{
    const std::filesystem::path folder = argc > 1 ? argv[1] : KORVALIN_NAM_REFERENCE_DIR;
    const auto input = readFloats (folder / "input.f32");
    if (input.empty())
    {
        std::fprintf (stderr, "no input in %s\n", folder.c_str());
        return 2;
    }
    constexpr int total = 480000, block = 1024, runs = 5;
    std::vector<float> signal (total), output (block);
    for (int i = 0; i < total; ++i)
        signal[(std::size_t) i] = input[(std::size_t) i % input.size()];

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
        std::ifstream file (path);
        nam::DspLoadOptions options;
        options.fastTanh = true;
        const auto model = nam::get_dsp (nlohmann::json::parse (file), options);
        std::vector<double> times, cpuTimes;
        for (int run = 0; run < runs; ++run)
        {
            model->Reset (48000.0, block);
            const auto start = std::chrono::steady_clock::now();
            const auto cpuStart = threadMs();
            for (int at = 0; at < total; at += block)
            {
                const float* in = signal.data() + at;
                float* out = output.data();
                model->process (&in, &out, std::min (block, total - at));
            }
            cpuTimes.push_back (threadMs() - cpuStart);
            times.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        }
        std::sort (times.begin(), times.end());
        std::sort (cpuTimes.begin(), cpuTimes.end());
        const auto print = [&] (const std::map<std::string, std::pair<double, double>>& table) {
            const auto it = table.find (name);
            if (it == table.end())
                std::printf (" | %9s %9s %7s", "-", "-", "-");
            else
                std::printf (" | %9.1f %9.1f %7.2f", it->second.first, it->second.second, times.front() / it->second.second);
        };
        std::printf ("%-24s %9.1f %9.1f %9.1f", name.c_str(), times[runs / 2], times.front(), cpuTimes.front());
        print (xeon);
        print (epyc);
        std::printf ("\n");
    }
    return 0;
}
