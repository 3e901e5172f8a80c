// MPEG audio (MP3, and layers 1 and 2) through libmpg123 in feed mode: the bytes of the read
// function are fed in, float frames come out. Damaged frames are skipped by libmpg123's own
// resync.
#include <mpg123.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "audio/decoder.h"

namespace audio {

namespace {

constexpr int kFeedSize = 4096;
// Bytes fed without a single decoded frame before the stream counts as no MPEG audio
// (when opening) or as broken beyond repair (while playing).
constexpr uint64_t kOpenLimit = 128 * 1024;
constexpr uint64_t kPlayLimit = 256 * 1024;

class Mpg123Decoder final : public Decoder {
public:
    Mpg123Decoder() = default;
    ~Mpg123Decoder() override { closeHandle(); }
    Mpg123Decoder(const Mpg123Decoder&) = delete;
    Mpg123Decoder& operator=(const Mpg123Decoder&) = delete;

    bool open(ReadFn read, const char* demuxer) override;
    bool reopen() override;
    Step next(const AudioFn& onAudio) override;

    uint32_t rate() const override { return rate_; }
    uint32_t channels() const override { return channels_; }
    uint32_t bitsPerSample() const override { return 0; }
    int64_t nominalBitrate() const override { return bitrate_; }
    uint64_t bytesRead() const override { return bytesRead_; }

private:
    enum class Got { Frame, NeedMore, Error };
    bool openHandle();
    void closeHandle();
    bool openFirstFrame();
    // Decodes one frame from what was fed; on Frame, data_/bytes_ hold it.
    Got decodeFrame();
    // Reads and feeds one chunk; false at the end of the stream or on abort.
    bool feed();
    uint64_t framePos() const;
    void emit(const AudioFn& onAudio);

    ReadFn read_;
    mpg123_handle* mh_ = nullptr;
    uint8_t in_[kFeedSize];
    unsigned char* data_ = nullptr;  // the last decoded frame (owned by libmpg123)
    size_t bytes_ = 0;
    uint64_t bytesRead_ = 0;
    uint64_t base_ = 0;              // audio byte offset where the current handle's feed began
    uint64_t sinceFrame_ = 0;        // bytes fed since the last decoded frame
    bool primed_ = false;            // data_ holds a decoded frame not yet handed over
    uint32_t rate_ = 0, channels_ = 0;
    int64_t bitrate_ = 0;
};

bool Mpg123Decoder::openHandle() {
    static std::once_flag once;
    static bool initOk = false;
    std::call_once(once, [] { initOk = mpg123_init() == MPG123_OK; });
    if (!initOk) return false;
    int err = MPG123_OK;
    mh_ = mpg123_new(nullptr, &err);
    if (!mh_) return false;
    if (!std::getenv("TEMBROLA_DEBUG")) mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // A radio stream may start in the middle of a frame and carry damaged stretches: search
    // for the next frame as far as it takes (the byte limits above end a hopeless search).
    mpg123_param(mh_, MPG123_RESYNC_LIMIT, -1, 0.0);
    // Float output at the stream's own rate and channel count.
    mpg123_format_none(mh_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(mh_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(mh_) != MPG123_OK) {
        closeHandle();
        return false;
    }
    base_ = bytesRead_;
    sinceFrame_ = 0;
    primed_ = false;
    return true;
}

void Mpg123Decoder::closeHandle() {
    if (!mh_) return;
    mpg123_close(mh_);
    mpg123_delete(mh_);
    mh_ = nullptr;
    data_ = nullptr;
    bytes_ = 0;
    primed_ = false;
}

bool Mpg123Decoder::feed() {
    const int n = read_(in_, kFeedSize);
    if (n <= 0) return false;
    bytesRead_ += uint64_t(n);
    sinceFrame_ += uint64_t(n);
    return mpg123_feed(mh_, in_, size_t(n)) == MPG123_OK;
}

Mpg123Decoder::Got Mpg123Decoder::decodeFrame() {
    for (;;) {
        off_t num = 0;
        const int r = mpg123_decode_frame(mh_, &num, &data_, &bytes_);
        if (r == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, enc = 0;
            if (mpg123_getformat(mh_, &rate, &channels, &enc) != MPG123_OK || rate <= 0 ||
                channels <= 0 || enc != MPG123_ENC_FLOAT_32)
                return Got::Error;
            rate_ = uint32_t(rate);
            channels_ = uint32_t(channels);
            continue;
        }
        if (r == MPG123_OK) {
            if (bytes_ == 0 || rate_ == 0) continue;
            sinceFrame_ = 0;
            return Got::Frame;
        }
        if (r == MPG123_NEED_MORE) return Got::NeedMore;
        return Got::Error;
    }
}

uint64_t Mpg123Decoder::framePos() const {
    const off_t p = mpg123_framepos(mh_);
    return p >= 0 ? base_ + uint64_t(p) : bytesRead_;
}

bool Mpg123Decoder::openFirstFrame() {
    while (sinceFrame_ < kOpenLimit) {
        const Got g = decodeFrame();
        if (g == Got::Frame) {
            mpg123_frameinfo info{};
            if (mpg123_info(mh_, &info) == MPG123_OK && info.bitrate > 0)
                bitrate_ = int64_t(info.bitrate) * 1000;
            primed_ = true;
            return true;
        }
        // On an error libmpg123 searches on for the next frame when fed more.
        if (!feed()) return false;
    }
    return false;
}

bool Mpg123Decoder::open(ReadFn read, const char* /*demuxer*/) {
    read_ = std::move(read);
    if (!openHandle()) return false;
    return openFirstFrame();
}

bool Mpg123Decoder::reopen() {
    // The bytes the old handle had fed but not decoded are lost; a new frame search starts
    // on what follows.
    closeHandle();
    if (!openHandle()) return false;
    return openFirstFrame();
}

void Mpg123Decoder::emit(const AudioFn& onAudio) {
    const size_t frames = bytes_ / (sizeof(float) * channels_);
    if (frames > 0)
        onAudio(reinterpret_cast<const float*>(data_), frames, rate_, channels_, framePos());
}

Decoder::Step Mpg123Decoder::next(const AudioFn& onAudio) {
    if (!mh_) return Step::Error;
    if (primed_) {
        primed_ = false;
        emit(onAudio);
        return Step::Audio;
    }
    for (;;) {
        const Got g = decodeFrame();
        if (g == Got::Frame) {
            emit(onAudio);
            return Step::Audio;
        }
        if (sinceFrame_ >= kPlayLimit) return Step::Error;
        if (!feed()) return Step::End;
    }
}

}  // namespace

DecoderPtr createMpg123Decoder() {
    return DecoderPtr(new (std::nothrow) Mpg123Decoder, [](Decoder* d) { delete d; });
}

}  // namespace audio
