/*
 * Records a PulseAudio sink's monitor as mono 16-bit samples through parec and measures
 * recordings: RMS level, the dominant frequency via a Hann-windowed radix-2 FFT, the first sample
 * above a threshold and the longest quiet run. recordMonitor captures into a temporary file and
 * decodes it; monitorLevel chains recording, a completeness check and rms, so a short capture
 * yields NaN instead of a level.
 */
#include "tone.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>

namespace tone {

std::vector<int16_t> recordMonitor(double seconds, const std::string& sink) {
    char path[] = "/tmp/tembrola-tone-XXXXXX";
    // mkstemp only reserves a unique name; the shell redirect then writes the recording into it.
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    // head ends the recording after its bytes; the timeout only bounds a parec that hangs.
    const std::string cmd = "timeout " + std::to_string(int(seconds) + 20) + " sh -c \"parec -d '" +
                            sink +
                            ".monitor' --raw --format=s16le --rate=" + std::to_string(kRate) +
                            " --channels=1 --latency-msec=20 2>/dev/null | head -c " +
                            std::to_string(2 * samplesIn(seconds)) + "\" > " + path;
    // The exit status is ignored; a short capture shows up in the sample count that recordedFully
    // checks.
    const int rc = std::system(cmd.c_str());
    (void)rc;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path);
    // An odd trailing byte is dropped by the integer division.
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] =
            int16_t(uint16_t(uint8_t(bytes[2 * i])) | (uint16_t(uint8_t(bytes[2 * i + 1])) << 8));
    return out;
}

::testing::AssertionResult recordedFully(const std::vector<int16_t>& samples, double seconds) {
    if (samples.size() == samplesIn(seconds)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "recorded " << samples.size() << " of "
                                         << samplesIn(seconds) << " samples of the monitor";
}

double monitorLevel(double seconds, const std::string& sink) {
    const std::vector<int16_t> rec = recordMonitor(seconds, sink);
    EXPECT_TRUE(recordedFully(rec, seconds));
    // NaN fails every comparison, so a short recording cannot pass as a level.
    return rec.size() == samplesIn(seconds) ? rms(rec) : std::nan("");
}

namespace {
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Bit-reversal reordering; n must be a power of two, which dominantFrequency ensures.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Butterfly passes of doubling length, each combining two halves with the twiddle factor
    // e^(-2πik/len).
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2 * std::numbers::pi / double(len);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k, w *= wl) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}
}  // namespace

double dominantFrequency(const std::vector<int16_t>& s, int rate) {
    size_t n = 1;
    while (n * 2 <= std::min<size_t>(s.size(), 32768)) n *= 2;
    // Fewer than 1024 samples, or a tail with RMS below 50, gives 0.
    if (n < 1024 || rms(s, s.size() - n, n) < 50) return 0;
    std::vector<std::complex<double>> a(n);
    const size_t off = s.size() - n;
    for (size_t i = 0; i < n; ++i)
        a[i] = double(s[off + i]) *
               (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n)));
    fft(a);
    size_t best = 1;
    // Bin 0 (the constant offset) is skipped; only bins below half of n are searched.
    for (size_t k = 1; k < n / 2; ++k)
        if (std::abs(a[k]) > std::abs(a[best])) best = k;
    double shift = 0;
    // A parabola through the peak and its neighbours refines it; e.g. l = 2, c = 4, r = 3 give den
    // = -3 and shift = 0.5·(-1)/(-3) ≈ 0.17 bin.
    if (best > 1 && best + 1 < n / 2) {
        const double l = std::abs(a[best - 1]), c = std::abs(a[best]), r = std::abs(a[best + 1]);
        const double den = l - 2 * c + r;
        if (den != 0) shift = 0.5 * (l - r) / den;
    }
    // Bin to Hz: e.g. bin 41 of n = 4096 at 48000 Hz gives about 480.5 Hz.
    return (double(best) + shift) * rate / double(n);
}

double rms(const std::vector<int16_t>& s, size_t from, size_t count) {
    // count SIZE_MAX means up to the end; otherwise the range is clipped to the vector.
    const size_t end = count == SIZE_MAX ? s.size() : std::min(s.size(), from + count);
    if (from >= end) return 0;
    double sum = 0;
    for (size_t i = from; i < end; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(end - from));
}

size_t firstAudible(const std::vector<int16_t>& s, int threshold) {
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(int(s[i])) > threshold) return i;
    // SIZE_MAX when no sample exceeds the threshold.
    return SIZE_MAX;
}

size_t longestSilence(const std::vector<int16_t>& s, size_t from, int threshold) {
    size_t best = 0, run = 0;
    for (size_t i = from; i < s.size(); ++i) {
        // Samples whose magnitude is at or below the threshold are quiet; e.g. 0, 5, 0, 0, 900, 0
        // with threshold 10 gives 4.
        if (std::abs(int(s[i])) <= threshold)
            best = std::max(best, ++run);
        else
            run = 0;
    }
    return best;
}

}  // namespace tone
