/*
 * Keeps a volume level in 0..1 that either holds still or moves in a straight line from one level
 * to another over a number of milliseconds, read at any time on the caller's clock.
 */
#include "audio/volume_slide.h"

#include <algorithm>

namespace audio {

namespace {
float clampLevel(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void VolumeSlide::set(float value) {
    from_ = to_ = clampLevel(value);
    durationMs_ = 0;
}

void VolumeSlide::slide(float target, uint32_t durationMs, int64_t nowMs) {
    from_ = valueAt(nowMs);  // a running slide is replaced from where it stands
    to_ = clampLevel(target);
    startMs_ = nowMs;
    durationMs_ = durationMs;
}

float VolumeSlide::valueAt(int64_t nowMs) const {
    if (durationMs_ == 0 || nowMs >= startMs_ + durationMs_) return to_;
    if (nowMs <= startMs_) return from_;
    // Reading a slide from 0.2 to 0.8 over 1000 ms at 250 ms gives t = 0.25 and 0.2 + 0.6 × 0.25 =
    // 0.35.
    const double t = double(nowMs - startMs_) / double(durationMs_);
    return float(from_ + (to_ - from_) * t);
}

}  // namespace audio
