#include "audio/fft.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace audio {

void hannMagnitudes(const float* samples, size_t n, float* out) {
    if (n < 2 || (n & (n - 1)) != 0) return;
    std::vector<std::complex<float>> a(n);
    const double step = 2.0 * std::numbers::pi / double(n);
    for (size_t i = 0; i < n; ++i) {
        const float w = float(0.5 - 0.5 * std::cos(step * double(i)));
        a[i] = samples[i] * w;
    }
    // Bit-reversal permutation.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Iterative butterflies.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2.0 * std::numbers::pi / double(len);
        const std::complex<float> wl(float(std::cos(ang)), float(std::sin(ang)));
        for (size_t i = 0; i < n; i += len) {
            std::complex<float> w(1.0f, 0.0f);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<float> u = a[i + k];
                const std::complex<float> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
    const float scale = 2.0f / float(n);
    for (size_t k = 0; k < n / 2; ++k) out[k] = std::abs(a[k]) * scale;
}

}  // namespace audio
