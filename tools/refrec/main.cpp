// Writes the clone analysis' reference recording: 70.5 s of 24-bit mono PCM at 44100 Hz.
//
//   0 - 5 s      220 Hz tone rising evenly in dB from -50 to -1 dBFS (the waveshaper's 50 blocks)
//   5 - 6 s      silence
//   6.000 s      a half-scale click (the latency search), then
//   6 - 21 s     shaped noise
//  21 - 23 s     silence
//  23 - 28 s     shaped noise
//  28 - 30 s     silence
//  30 - 50 s     shaped noise: pink from 20 Hz to 10 kHz, flat above, high-passed at 30 Hz,
//                -20 dBFS RMS; each segment starts from rest
//  50 s - end    a multi-sine repeating every 0.1 s exactly: 10 Hz grid from 20 Hz to 20 kHz,
//                pink amplitudes, Schroeder phases, -20 dBFS RMS
//
// Everything is computed from fixed seeds, so every run writes the same bytes.
// Usage: refrec <output.wav>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int rate = 44100;
constexpr double pi = 3.14159265358979323846;
constexpr int totalSamples = rate * 70 + rate / 2;
constexpr double segmentRms = 0.1;      // -20 dBFS

int at (double seconds) { return (int) std::lround (seconds * rate); }

/** splitmix64: a small, fixed generator, the same on every platform. */
struct Random
{
    uint64_t state;
    explicit Random (uint64_t seed) : state (seed) {}

    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    double uniform() { return ((double) (next() >> 11) + 0.5) / 9007199254740992.0; }

    double gaussian()
    {
        const double u = uniform(), v = uniform();
        return std::sqrt (-2.0 * std::log (u)) * std::cos (2.0 * pi * v);
    }
};

/** A first-order section from the bilinear transform of (1 + s/wz) / (1 + s/wp). */
struct FirstOrder
{
    double b0, b1, a1, z = 0.0;

    FirstOrder (double zeroHz, double poleHz)
    {
        const double k = 2.0 * rate;
        const double wz = 2.0 * pi * zeroHz, wp = 2.0 * pi * poleHz;
        const double n0 = 1.0 + k / wz, n1 = 1.0 - k / wz;
        const double d0 = 1.0 + k / wp, d1 = 1.0 - k / wp;
        b0 = n0 / d0;
        b1 = n1 / d0;
        a1 = d1 / d0;
    }

    double process (double x)
    {
        const double y = b0 * x + z;
        z = b1 * x - a1 * y;
        return y;
    }
};

/** Second-order Butterworth high-pass (bilinear, prewarped). */
struct HighPass
{
    double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;

    explicit HighPass (double cutoff)
    {
        const double k = std::tan (pi * cutoff / rate);
        const double q = std::sqrt (0.5);
        const double norm = 1.0 / (1.0 + k / q + k * k);
        b0 = norm;
        b1 = -2.0 * norm;
        b2 = norm;
        a1 = 2.0 * (k * k - 1.0) * norm;
        a2 = (1.0 - k / q + k * k) * norm;
    }

    double process (double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

void scaleToRms (std::vector<double>& signal, int from, int to, double rms)
{
    double power = 0.0;
    for (int i = from; i < to; ++i)
        power += signal[(size_t) i] * signal[(size_t) i];
    const double scale = rms / std::sqrt (power / (to - from));
    for (int i = from; i < to; ++i)
        signal[(size_t) i] *= scale;
}

/** Noise with about -3 dB per octave from 20 Hz to 10 kHz, starting from rest at `from`. */
void shapedNoise (std::vector<double>& signal, int from, int to, uint64_t seed)
{
    Random random (seed);
    std::vector<FirstOrder> pinking;
    for (double pole = 20.0; pole < 10000.0; pole *= 4.0)
        pinking.emplace_back (2.0 * pole, pole);
    HighPass highPass (30.0);
    for (int i = from; i < to; ++i)
    {
        double v = random.gaussian();
        for (auto& section : pinking)
            v = section.process (v);
        signal[(size_t) i] = highPass.process (v);
    }
    scaleToRms (signal, from, to, segmentRms);
}

/** One 0.1 s period of the multi-sine, tiled from `from` to the end. */
void multiSine (std::vector<double>& signal, int from)
{
    constexpr int period = rate / 10;
    constexpr int first = 2, last = 2000;       // 20 Hz .. 20 kHz on the 10 Hz grid
    std::vector<double> amplitude (last + 1, 0.0), phase (last + 1, 0.0);
    double totalPower = 0.0;
    for (int k = first; k <= last; ++k)
    {
        amplitude[(size_t) k] = 1.0 / std::sqrt (10.0 * k);
        totalPower += amplitude[(size_t) k] * amplitude[(size_t) k];
    }
    // Schroeder's phases for a given power spectrum keep the crest factor low.
    double cumulative = 0.0;
    for (int k = first; k <= last; ++k)
    {
        phase[(size_t) k] = (k == first) ? 0.0 : phase[(size_t) k - 1] - 2.0 * pi * cumulative;
        cumulative += amplitude[(size_t) k] * amplitude[(size_t) k] / totalPower;
        phase[(size_t) k] = std::fmod (phase[(size_t) k], 2.0 * pi);
    }
    std::vector<double> one (period, 0.0);
    for (int n = 0; n < period; ++n)
    {
        double sum = 0.0;
        for (int k = first; k <= last; ++k)
            sum += amplitude[(size_t) k] * std::cos (2.0 * pi * (double) ((k * n) % period) / period + phase[(size_t) k]);
        one[(size_t) n] = sum;
    }
    double power = 0.0;
    for (double v : one)
        power += v * v;
    const double scale = segmentRms / std::sqrt (power / period);
    for (int i = from; i < (int) signal.size(); ++i)
        signal[(size_t) i] = one[(size_t) ((i - from) % period)] * scale;
}

std::vector<double> makeRecording()
{
    std::vector<double> signal ((size_t) totalSamples, 0.0);

    // The tone: 1100 whole cycles, ending on a zero crossing at 5 s.
    const int toneEnd = at (5.0);
    for (int i = 0; i < toneEnd; ++i)
    {
        const double t = (double) i / rate;
        const double db = -50.0 + 49.0 * t / 5.0;
        signal[(size_t) i] = std::pow (10.0, db / 20.0) * std::sin (2.0 * pi * 220.0 * t);
    }

    const int onset = at (6.0);
    shapedNoise (signal, onset + 1, at (21.0), 0x5EED0001u);
    signal[(size_t) onset] = 0.5;
    shapedNoise (signal, at (23.0), at (28.0), 0x5EED0002u);
    shapedNoise (signal, at (30.0), at (50.0), 0x5EED0003u);
    multiSine (signal, at (50.0));
    return signal;
}

void put16 (std::string& out, uint32_t v) { out.push_back ((char) (v & 0xFF)); out.push_back ((char) ((v >> 8) & 0xFF)); }
void put32 (std::string& out, uint32_t v) { put16 (out, v & 0xFFFF); put16 (out, v >> 16); }

bool writeWav (const std::string& path, const std::vector<double>& signal)
{
    const uint32_t dataBytes = (uint32_t) signal.size() * 3;
    std::string out = "RIFF";
    put32 (out, 36 + dataBytes + (dataBytes & 1));
    out += "WAVEfmt ";
    put32 (out, 16);
    put16 (out, 1);                  // integer PCM
    put16 (out, 1);                  // mono
    put32 (out, rate);
    put32 (out, rate * 3);
    put16 (out, 3);
    put16 (out, 24);
    out += "data";
    put32 (out, dataBytes);
    out.reserve (out.size() + dataBytes + 1);
    for (double v : signal)
    {
        const long q = std::clamp (std::lround (v * 8388607.0), -8388607L, 8388607L);
        const uint32_t u = (uint32_t) q;
        out.push_back ((char) (u & 0xFF));
        out.push_back ((char) ((u >> 8) & 0xFF));
        out.push_back ((char) ((u >> 16) & 0xFF));
    }
    if (dataBytes & 1)
        out.push_back (0);
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file.write (out.data(), (std::streamsize) out.size());
    return (bool) file;
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: refrec <output.wav>\n");
        return 2;
    }
    if (! writeWav (argv[1], makeRecording()))
    {
        std::fprintf (stderr, "refrec: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
