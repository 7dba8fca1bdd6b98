/*
 * Wraps FFTW's double-precision real transforms for callers that hold floats. A function-local
 * static cache hands each RealFft the plan pair for its size. Each instance allocates its own
 * scratch arrays and runs the shared plans on them through FFTW's new-array execute calls, so all
 * instances of one size share one plan. forward widens the input, executes, and narrows the N/2 +
 * 1 bins; inverse does the reverse and divides by N.
 */
#include "import/RealFft.h"

#include <fftw3.h>

#include <map>
#include <mutex>
#include <utility>

namespace
{
struct Plans
{
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr;
};

/** One pair of plans per size, made with FFTW_ESTIMATE so the same algorithm (and the same
    rounding) is chosen on every run; destroyed at exit. */
class PlanCache
{
public:
    ~PlanCache()
    {
        for (auto& entry : plans)
        {
            fftw_destroy_plan (entry.second.forward);
            fftw_destroy_plan (entry.second.inverse);
        }
    }

    Plans get (int n)
    {
        std::lock_guard<std::mutex> guard (lock);
        auto it = plans.find (n);
        if (it != plans.end())
            return it->second;
        // The plans are made on throwaway arrays. The new-array execute calls later accept any
        // arrays with the same alignment, which fftw_alloc also gives each instance's buffers.
        auto* r = fftw_alloc_real ((size_t) n);
        auto* c = fftw_alloc_complex ((size_t) n / 2 + 1);
        Plans made;
        made.forward = fftw_plan_dft_r2c_1d (n, r, c, FFTW_ESTIMATE);
        made.inverse = fftw_plan_dft_c2r_1d (n, c, r, FFTW_ESTIMATE);
        fftw_free (r);
        fftw_free (c);
        plans.emplace (n, made);
        return made;
    }

private:
    std::mutex lock;
    std::map<int, Plans> plans;
};

Plans plansFor (int n)
{
    static PlanCache cache;
    return cache.get (n);
}
}

RealFft::RealFft (int size) : n (size)
{
    const Plans p = plansFor (n);
    forwardPlan = p.forward;
    inversePlan = p.inverse;
    real = fftw_alloc_real ((size_t) n);
    complex = fftw_alloc_complex ((size_t) n / 2 + 1);
}

RealFft::~RealFft()
{
    fftw_free (real);
    fftw_free (complex);
}

void RealFft::forward (const float* data, float* re, float* im)
{
    auto* c = static_cast<fftw_complex*> (complex);
    for (int i = 0; i < n; ++i)
        real[i] = data[i];
    fftw_execute_dft_r2c (static_cast<fftw_plan> (forwardPlan), real, c);
    // Bins 0 to n/2 inclusive: for n = 8 that is 5 values, so re and im must each hold n / 2 + 1
    // floats.
    for (int k = 0; k <= n / 2; ++k)
    {
        re[k] = (float) c[k][0];
        im[k] = (float) c[k][1];
    }
}

void RealFft::inverse (const float* re, const float* im, float* data)
{
    auto* c = static_cast<fftw_complex*> (complex);
    for (int k = 0; k <= n / 2; ++k)
    {
        c[k][0] = re[k];
        c[k][1] = im[k];
    }
    // FFTW's complex-to-real transform may overwrite its complex input, which is why the bins are
    // copied in on every call.
    fftw_execute_dft_c2r (static_cast<fftw_plan> (inversePlan), c, real);
    // FFTW leaves the transforms unscaled, so a forward then inverse pass with n = 8 gives each
    // sample times 8 before this scale.
    const double scale = 1.0 / n;
    for (int i = 0; i < n; ++i)
        data[i] = (float) (real[i] * scale);
}
