#pragma once
// The volume attribute of a stream and its slides: a linear ramp in amplitude from the
// level at the moment the slide starts to the target, over the slide time. A new slide
// (or a plain set) replaces a running one. Times are in milliseconds on any monotonic clock.
#include <cstdint>

namespace audio {

class VolumeSlide {
public:
    explicit VolumeSlide(float initial = 1.0f) : from_(initial), to_(initial) {}

    void set(float value);
    void slide(float target, uint32_t durationMs, int64_t nowMs);
    float valueAt(int64_t nowMs) const;
    // The last slide starts again at nowMs, with its levels and length (no slide: nothing).
    void restartAt(int64_t nowMs) { startMs_ = nowMs; }
    bool sliding(int64_t nowMs) const { return durationMs_ > 0 && nowMs < startMs_ + durationMs_; }
    float target() const { return to_; }

private:
    float from_;
    float to_;
    int64_t startMs_ = 0;
    uint32_t durationMs_ = 0;
};

}  // namespace audio
