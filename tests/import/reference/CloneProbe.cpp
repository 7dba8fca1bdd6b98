// Runs one clone analysis tool on raw float32 files for the reference script:
//   clone-probe oversampler <n> <up.f32> <down.f32> <both.f32>
//   clone-probe convolve <taps.f32> <in.f32> <out.f32>
//   clone-probe estimate <fs> <L> <N> <x.f32> <y.f32> <magnitude.f32> <frequency.f32>
//   clone-probe minphase <a> <taps> <half.f32> <out.f32>
//   clone-probe gauss <n> <in.f32> <out.f32>
//   clone-probe melsmooth <end> <magnitude.f32> <frequency.f32> <out.f32> <outfrequency.f32>
//   clone-probe interp <xs.f32> <ys.f32> <queries.f32> <out.f32>
//   clone-probe geometric <nyquist> <limitHz> <in.f32> <out.f32>

#include "import/CloneChain.h"
#include "import/CloneSpectral.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Reads the whole file as raw float32 values. A file that cannot be opened gives an empty vector.
// Trailing bytes that do not fill a whole float are dropped: a 10-byte file gives 2 values.
std::vector<float> load (const char* path)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    std::vector<float> values (bytes.size() / sizeof (float));
    std::copy (bytes.begin(), bytes.begin() + (std::ptrdiff_t) (values.size() * sizeof (float)),
               reinterpret_cast<char*> (values.data()));
    return values;
}

void save (const char* path, const std::vector<float>& values)
{
    // Truncates any existing file and writes the values as raw bytes, with no header.
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (values.data()), (std::streamsize) (values.size() * sizeof (float)));
}

int run (const std::string& op, int argc, char** argv)
{
    // The input is an impulse of n samples. Each oversampler keeps its own state, so the three
    // outputs do not affect one another: up gives 4n samples, down and both give n each.
    if (op == "oversampler" && argc == 6)
    {
        const int n = std::atoi (argv[2]);
        HalfBandOversampler up, down, both;
        std::vector<float> upOut ((size_t) n * 4), downOut ((size_t) n), bothOut ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            const float x = (i == 0) ? 1.0f : 0.0f;
            up.up4x (x, upOut.data() + 4 * i);
            // Down-sampling alone is fed the impulse as the first of each group of four samples,
            // with zeros in the other three.
            const float sub[4] = { x, 0.0f, 0.0f, 0.0f };
            downOut[(size_t) i] = down.down4x (sub);
            float work[4];
            both.up4x (x, work);
            bothOut[(size_t) i] = both.down4x (work);
        }
        save (argv[3], upOut);
        save (argv[4], downOut);
        save (argv[5], bothOut);
        return 0;
    }
    if (op == "convolve" && argc == 5)
    {
        const auto taps = load (argv[2]);
        auto signal = load (argv[3]);
        // Output is written into the input buffer, and that buffer is what gets saved.
        convolveFir (taps.data(), (int) taps.size(), signal.data(), (int) signal.size(), signal.data());
        save (argv[4], signal);
        return 0;
    }
    if (op == "estimate" && argc == 9)
    {
        const float fs = (float) std::atof (argv[2]);
        const int L = std::atoi (argv[3]), N = std::atoi (argv[4]);
        const auto x = load (argv[5]), y = load (argv[6]);
        // The spectrum has N/2+1 points; for N = 1024 that is 513 magnitudes and 513 frequencies.
        std::vector<float> magnitude ((size_t) N / 2 + 1), frequency ((size_t) N / 2 + 1);
        estimateResponse (fs, x.data(), y.data(), (int) x.size(), L, N, N / 2 + 1, magnitude.data(), frequency.data());
        save (argv[7], magnitude);
        save (argv[8], frequency);
        return 0;
    }
    if (op == "minphase" && argc == 6)
    {
        const int a = std::atoi (argv[2]), taps = std::atoi (argv[3]);
        const auto half = load (argv[4]);
        std::vector<float> out ((size_t) taps);
        minimumPhaseFir (half.data(), a, taps, out.data());
        save (argv[5], out);
        return 0;
    }
    if (op == "gauss" && argc == 5)
    {
        const auto in = load (argv[3]);
        std::vector<float> out (in.size());
        gaussianSmooth (in.data(), out.data(), (int) in.size(), std::atoi (argv[2]));
        save (argv[4], out);
        return 0;
    }
    if (op == "melsmooth" && argc == 7)
    {
        const int end = std::atoi (argv[2]);
        const auto magnitude = load (argv[3]), frequency = load (argv[4]);
        // The output holds exactly end points, whatever the input length.
        std::vector<float> out ((size_t) end), outFrequency ((size_t) end);
        melSmoothMagnitude (magnitude.data(), frequency.data(), (int) magnitude.size(), end, out.data(), outFrequency.data());
        save (argv[5], out);
        save (argv[6], outFrequency);
        return 0;
    }
    if (op == "interp" && argc == 6)
    {
        const auto xs = load (argv[2]), ys = load (argv[3]), queries = load (argv[4]);
        std::vector<float> out (queries.size());
        // Only the length of xs is passed, so ys is read with that length.
        interpolateLinear (xs.data(), (int) xs.size(), ys.data(), queries.data(), (int) queries.size(), out.data());
        save (argv[5], out);
        return 0;
    }
    if (op == "geometric" && argc == 6)
    {
        auto magnitude = load (argv[4]);
        // The first argument is passed as its reciprocal.
        geometricSmooth (1.0f / (float) std::atof (argv[2]), magnitude.data(), (int) magnitude.size(), (float) std::atof (argv[3]));
        save (argv[5], magnitude);
        return 0;
    }
    // Any unknown operation or wrong argument count gives exit code 2.
    return 2;
}
}

int main (int argc, char** argv)
{
    // With no operation at all, the program exits with 2 and prints nothing.
    if (argc < 2)
        return 2;
    const int result = run (argv[1], argc, argv);
    if (result != 0)
        std::fprintf (stderr, "clone-probe: bad arguments for '%s'\n", argv[1]);
    return result;
}
