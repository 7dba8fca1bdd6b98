#pragma once

/** Real FFT of a power-of-two size in double precision (FFTW3): float input widened, bins
    rounded to float. Forward is unscaled, X[k] = sum x[n] e^(-2 pi i k n / N), N/2 + 1 bins;
    inverse ignores the imaginary parts of DC and Nyquist and scales by 1/N. Plans are made
    once per size under a lock (FFTW planning is not thread-safe); transforms are thread-safe. */
class RealFft
{
public:
    explicit RealFft (int size);
    ~RealFft();
    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int size() const { return n; }

    void forward (const float* data, float* re, float* im);
    void inverse (const float* re, const float* im, float* data);

private:
    int n;
    double* real = nullptr;
    void* complex = nullptr;
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
};
