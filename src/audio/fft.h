#pragma once
// Spectrum of a block of samples: Hann window, radix-2 FFT, magnitudes of the first half
// of the bins (lowest frequency first). A full-scale sine on a bin gives a magnitude of 0.5.
#include <cstddef>
#include <vector>

namespace audio {

// n must be a power of two; samples holds n values. out receives n / 2 magnitudes.
void hannMagnitudes(const float* samples, size_t n, float* out);

}  // namespace audio
