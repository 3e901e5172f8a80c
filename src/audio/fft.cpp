#include "audio/fft.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace audio {

namespace {

// A real block of n samples is transformed as a complex block of m = n / 2 values (the even
// samples as real parts, the odd ones as imaginary parts), whose result is then split into
// the spectrum of the real block: half the work of a complex transform of n values.
//
// Everything a transform of one size needs is computed once per size and thread: the window,
// the twiddle factors of every butterfly stage laid out one after another (so each stage
// reads them in order), those of the final split, the bit-reversed order and the work
// buffers. The spectrum asks for the same size 59 times a second, so nothing is recomputed
// or allocated then. Real and imaginary parts live in separate arrays, so the butterfly
// loops are plain float arithmetic the compiler can vectorise.
struct FftPlan {
    size_t n = 0;                         // real samples
    size_t m = 0;                         // complex values, n / 2
    std::vector<float> window;            // Hann, n values
    std::vector<float> stageRe, stageIm;  // per stage of length len: e^(-2πik/len), k < len/2
    std::vector<float> splitRe, splitIm;  // e^(-2πik/n), k < m
    std::vector<uint32_t> reversed;       // bit reversal over m
    std::vector<float> re, im;

    void prepare(size_t size) {
        n = size;
        m = n / 2;
        const double step = 2.0 * std::numbers::pi / double(n);
        window.resize(n);
        for (size_t i = 0; i < n; ++i) window[i] = float(0.5 - 0.5 * std::cos(step * double(i)));
        stageRe.clear();
        stageIm.clear();
        for (size_t len = 2; len <= m; len <<= 1)
            for (size_t k = 0; k < len / 2; ++k) {
                const double a = 2.0 * std::numbers::pi * double(k) / double(len);
                stageRe.push_back(float(std::cos(a)));
                stageIm.push_back(float(-std::sin(a)));
            }
        splitRe.resize(m);
        splitIm.resize(m);
        for (size_t k = 0; k < m; ++k) {
            splitRe[k] = float(std::cos(step * double(k)));
            splitIm[k] = float(-std::sin(step * double(k)));
        }
        reversed.resize(m);
        for (size_t i = 0, j = 0; i < m; ++i) {
            reversed[i] = uint32_t(j);
            size_t bit = m >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
        }
        re.resize(m);
        im.resize(m);
    }
};

thread_local FftPlan plan;

// One block of a butterfly stage: the halves a and b (half values each, a multiple of 4)
// with the stage's twiddle factors. Four at a time: the loop becomes vector arithmetic.
void butterflies(float* __restrict aRe, float* __restrict aIm, float* __restrict bRe,
                 float* __restrict bIm, const float* __restrict twRe, const float* __restrict twIm,
                 size_t half) {
    for (size_t k = 0; k < half; k += 4) {
        float vRe[4], vIm[4];
        for (size_t q = 0; q < 4; ++q) {
            vRe[q] = bRe[k + q] * twRe[k + q] - bIm[k + q] * twIm[k + q];
            vIm[q] = bRe[k + q] * twIm[k + q] + bIm[k + q] * twRe[k + q];
        }
        for (size_t q = 0; q < 4; ++q) {
            const float uRe = aRe[k + q], uIm = aIm[k + q];
            aRe[k + q] = uRe + vRe[q];
            aIm[k + q] = uIm + vIm[q];
            bRe[k + q] = uRe - vRe[q];
            bIm[k + q] = uIm - vIm[q];
        }
    }
}

}  // namespace

void hannMagnitudes(const float* samples, size_t n, float* out) {
    if (n < 2 || (n & (n - 1)) != 0) return;
    if (plan.n != n) plan.prepare(n);
    const size_t m = plan.m;
    float* __restrict re = plan.re.data();
    float* __restrict im = plan.im.data();
    const float* w = plan.window.data();
    // Windowed sample pairs straight into bit-reversed order.
    for (size_t i = 0; i < m; ++i) {
        const uint32_t r = plan.reversed[i];
        re[r] = samples[2 * i] * w[2 * i];
        im[r] = samples[2 * i + 1] * w[2 * i + 1];
    }
    // Iterative radix-2 butterflies over the m complex values. The first two stages have the
    // twiddle factors 1 and −i only: they run together, without multiplications.
    const float* twRe = plan.stageRe.data();
    const float* twIm = plan.stageIm.data();
    size_t first = 2;
    if (m >= 4) {
        for (size_t i = 0; i < m; i += 4) {
            const float b0r = re[i] + re[i + 1], b0i = im[i] + im[i + 1];
            const float b1r = re[i] - re[i + 1], b1i = im[i] - im[i + 1];
            const float b2r = re[i + 2] + re[i + 3], b2i = im[i + 2] + im[i + 3];
            const float b3r = re[i + 2] - re[i + 3], b3i = im[i + 2] - im[i + 3];
            re[i] = b0r + b2r;
            im[i] = b0i + b2i;
            re[i + 2] = b0r - b2r;
            im[i + 2] = b0i - b2i;
            // b3 × (−i) = (b3i, −b3r)
            re[i + 1] = b1r + b3i;
            im[i + 1] = b1i - b3r;
            re[i + 3] = b1r - b3i;
            im[i + 3] = b1i + b3r;
        }
        first = 8;
        twRe += 3;  // the stages of length 2 and 4 have one and two factors
        twIm += 3;
    }
    for (size_t len = first; len <= m; len <<= 1) {
        const size_t half = len / 2;
        for (size_t i = 0; i < m; i += len)
            butterflies(re + i, im + i, re + i + half, im + i + half, twRe, twIm, half);
        twRe += half;
        twIm += half;
    }
    // Split: with Z the transform of the pairs and Z[m] = Z[0],
    // X[k] = (Z[k] + conj Z[m−k]) / 2 − i e^(−2πik/n) (Z[k] − conj Z[m−k]) / 2.
    const float scale = 2.0f / float(n);
    for (size_t k = 0; k < m; ++k) {
        const size_t j = k == 0 ? 0 : m - k;
        const float eRe = 0.5f * (re[k] + re[j]), eIm = 0.5f * (im[k] - im[j]);
        const float oRe = 0.5f * (im[k] + im[j]), oIm = -0.5f * (re[k] - re[j]);
        const float tRe = oRe * plan.splitRe[k] - oIm * plan.splitIm[k];
        const float tIm = oRe * plan.splitIm[k] + oIm * plan.splitRe[k];
        const float xRe = eRe + tRe, xIm = eIm + tIm;
        out[k] = std::sqrt(xRe * xRe + xIm * xIm) * scale;
    }
}

}  // namespace audio
