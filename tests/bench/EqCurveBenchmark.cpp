// Times one paint of the global EQ curve while a peaking handle is dragged across the view,
// and counts the heap allocations each paint makes, at the interface scales 1.0 and 1.5.
#include "views/settings/ZREQCoordinatesView.h"

#include "model/ConstVar.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
std::atomic<long> allocations { 0 };
}

void* operator new (std::size_t size)
{
    allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

int main()
{
    // The scale is kept in the settings file: a scratch home keeps the user's own untouched.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("eq-bench", "");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    const juce::ScopedJuceInitialiser_GUI gui;
    const EqBand bands[kEqBands] = { { LowCut, 0, 80, 0.7f, true },      { LowShelf, 0, 20, 0.7f, true },
                                     { Band1, 6, 100, 0.7f, true },     { Band2, -4, 500, 2.0f, true },
                                     { Band3, 0, 1600, 0.7f, true },    { Band4, 3, 5000, 0.7f, true },
                                     { HighShelf, 0, 20000, 0.7f, true }, { HighCut, 0, 12000, 0.7f, true } };
    for (float s : { 1.0f, 1.5f })
    {
        ConstVar::getInstance()->setUiScale (s);
        ZREQCoordinatesView view (bands);
        view.setBounds (0, 0, (int) (460 * s), (int) (200 * s));
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        view.paint (g);   // warms the path's storage and the glyph-free caches

        auto& handle = view.getHandle (Band3);
        const int steps = 400;
        std::vector<double> micros;
        std::vector<long> counts;
        for (int i = 0; i < steps; ++i)
        {
            // One drag step: the handle moves, the view takes the move, then repaints.
            const int x = (int) ((float) i / (float) (steps - 1) * 436.0f * s);
            const int y = (int) (80.0f * s + 60.0f * s * std::sin ((float) i * 0.05f));
            handle.setTopLeftPosition (x, y);
            view.ballMoved ((float) x, (float) y, Band3);

            image.clear (image.getBounds());
            const long before = allocations.load();
            const auto start = std::chrono::steady_clock::now();
            view.paint (g);
            const auto end = std::chrono::steady_clock::now();
            counts.push_back (allocations.load() - before);
            micros.push_back (std::chrono::duration<double, std::micro> (end - start).count());
        }
        std::sort (micros.begin(), micros.end());
        std::sort (counts.begin(), counts.end());
        std::printf ("scale %.1f: one curve paint during a drag: median %.1f us, 90th %.1f us, max %.1f us; "
                     "allocations per paint: min %ld, max %ld\n",
                     (double) s, micros[micros.size() / 2], micros[micros.size() * 9 / 10], micros.back(),
                     counts.front(), counts.back());
    }
    juce::DeletedAtShutdown::deleteAll();
    home.deleteRecursively();
    return 0;
}
