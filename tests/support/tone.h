#pragma once
// Tone analysis for end-to-end audio tests: record what the test sink plays (its monitor),
// find the dominant frequency, the first audible sample and silent gaps.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tone {

constexpr int kRate = 44100;

// Samples in `seconds` of a recording.
inline size_t samplesIn(double seconds) {
    return size_t(seconds * kRate);
}

// Records `seconds` of the monitor of `sink` (mono, 16-bit, kRate) with parec: exactly
// samplesIn(seconds) samples counted from when the recording began, or fewer when parec
// failed or did not deliver in time (bounded). Uses PULSE_SERVER from the environment.
// The caller checks the length (see recordedFully): the level of nothing is 0.
std::vector<int16_t> recordMonitor(double seconds, const std::string& sink = "tembrola_test");

// Success when a recording of `seconds` holds all its samples.
::testing::AssertionResult recordedFully(const std::vector<int16_t>& samples, double seconds);

// The level (rms) of `seconds` of the monitor of `sink`. A short recording is a test failure
// and gives NaN, which fails every comparison: never "silent" by accident.
double monitorLevel(double seconds, const std::string& sink = "tembrola_test");

// Frequency in Hz of the strongest spectral peak (Hann window, parabolic interpolation)
// over the last up to 32768 samples; 0 when the signal is silent or too short.
double dominantFrequency(const std::vector<int16_t>& samples, int rate = kRate);

// Root mean square level, 0..32768.
double rms(const std::vector<int16_t>& samples, size_t from = 0, size_t count = SIZE_MAX);

// Index of the first sample whose magnitude exceeds threshold, or SIZE_MAX.
size_t firstAudible(const std::vector<int16_t>& samples, int threshold = 300);

// Longest run (in samples) after `from` in which every sample stays within threshold.
size_t longestSilence(const std::vector<int16_t>& samples, size_t from, int threshold = 300);

}  // namespace tone
