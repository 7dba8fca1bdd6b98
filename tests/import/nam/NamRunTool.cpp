// Runs a ".nam" model over a raw float32 file, as the model run does: reset with 48000 and the
// block size, then whole blocks. Used by the feature-model check against the numpy evaluation.
//   korvalin-nam-run [--exact] [--no-prewarm] [--block N] <model.nam> <input.f32> <output.f32>
#include "import/nam/NamDsp.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

// Parses the flags, loads the model JSON, runs the input through it and writes the raw result,
// returning 0 on success, 2 when there are not exactly three paths, and 1 when the write fails or
// anything throws. Fast tanh is on unless "--exact" is given. A "--block" with no value after it
// is kept as a path, which then trips the count check. Input bytes beyond a whole number of floats
// are dropped. The model is reset once with the block size before the loop, and the last block may
// be short: 2500 samples in blocks of 1024 run as 1024, 1024 and 452.
int main (int argc, char** argv)
{
    nam::DspLoadOptions options;
    options.fastTanh = true;
    int block = 1024;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--exact") == 0)
            options.fastTanh = false;
        else if (std::strcmp (argv[i], "--no-prewarm") == 0)
            options.prewarm = false;
        else if (std::strcmp (argv[i], "--block") == 0 && i + 1 < argc)
            block = std::atoi (argv[++i]);
        else
            paths.push_back (argv[i]);
    }
    if (paths.size() != 3)
    {
        std::cerr << "usage: korvalin-nam-run [--exact] [--no-prewarm] [--block N] <model.nam> <input.f32> <output.f32>\n";
        return 2;
    }
    try
    {
        std::ifstream modelFile (paths[0]);
        const auto model = nam::get_dsp (nlohmann::json::parse (modelFile), options);
        std::ifstream inputFile (paths[1], std::ios::binary);
        const std::vector<char> bytes ((std::istreambuf_iterator<char> (inputFile)), std::istreambuf_iterator<char>());
        std::vector<float> input (bytes.size() / sizeof (float)), output (input.size());
        std::memcpy (input.data(), bytes.data(), input.size() * sizeof (float));

        model->Reset (48000.0, block);
        for (std::size_t start = 0; start < input.size(); start += (std::size_t) block)
        {
            const int n = (int) std::min<std::size_t> ((std::size_t) block, input.size() - start);
            const float* in = input.data() + start;
            float* out = output.data() + start;
            model->process (&in, &out, n);
        }
        std::ofstream outputFile (paths[2], std::ios::binary);
        outputFile.write (reinterpret_cast<const char*> (output.data()), (std::streamsize) (output.size() * sizeof (float)));
        return outputFile ? 0 : 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << paths[0] << ": " << e.what() << "\n";
        return 1;
    }
}
