#include "audio/fft.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

namespace audio {

namespace {

// Everything a transform of one size needs, computed once per size and thread: the
// window, the twiddle factors, the bit-reversed order and the work buffer. The spectrum
// asks for the same size 59 times a second, so nothing is recomputed or allocated then.
struct FftPlan {
    size_t n = 0;
    std::vector<float> window;
    std::vector<std::complex<float>> twiddle;  // e^(-2πik/n), k < n/2
    std::vector<uint32_t> reversed;
    std::vector<std::complex<float>> work;

    void prepare(size_t size) {
        n = size;
        window.resize(n);
        const double step = 2.0 * std::numbers::pi / double(n);
        for (size_t i = 0; i < n; ++i) window[i] = float(0.5 - 0.5 * std::cos(step * double(i)));
        twiddle.resize(n / 2);
        for (size_t k = 0; k < n / 2; ++k)
            twiddle[k] = std::complex<float>(float(std::cos(step * double(k))),
                                             float(-std::sin(step * double(k))));
        reversed.resize(n);
        for (size_t i = 0, j = 0; i < n; ++i) {
            reversed[i] = uint32_t(j);
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
        }
        work.resize(n);
    }
};

thread_local FftPlan plan;

}  // namespace

void hannMagnitudes(const float* samples, size_t n, float* out) {
    if (n < 2 || (n & (n - 1)) != 0) return;
    if (plan.n != n) plan.prepare(n);
    std::complex<float>* a = plan.work.data();
    // Windowed samples straight into bit-reversed order.
    for (size_t i = 0; i < n; ++i) a[plan.reversed[i]] = samples[i] * plan.window[i];
    // Iterative butterflies.
    for (size_t len = 2; len <= n; len <<= 1) {
        const size_t half = len / 2;
        const size_t stride = n / len;
        for (size_t i = 0; i < n; i += len) {
            for (size_t k = 0; k < half; ++k) {
                const std::complex<float> u = a[i + k];
                const std::complex<float> v = a[i + k + half] * plan.twiddle[k * stride];
                a[i + k] = u + v;
                a[i + k + half] = u - v;
            }
        }
    }
    const float scale = 2.0f / float(n);
    for (size_t k = 0; k < n / 2; ++k) {
        const float re = a[k].real(), im = a[k].imag();
        out[k] = std::sqrt(re * re + im * im) * scale;
    }
}

}  // namespace audio
