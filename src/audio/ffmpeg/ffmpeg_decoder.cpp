// The FFmpeg decoder, built as a module of its own (libtembrola-ffmpeg.so) that the engine
// loads only for streams that are not MPEG audio: AAC, Ogg Vorbis and Opus, FLAC. It reads
// through our own AVIOContext from the engine's read function.
#include "audio/decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/samplefmt.h>
}

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>
#define DBG(...)                                                              \
    do {                                                                      \
        if (std::getenv("TEMBROLA_DEBUG")) std::fprintf(stderr, __VA_ARGS__); \
    } while (0)
#include <cstdlib>

namespace audio {

namespace {

class FfmpegDecoder final : public Decoder {
public:
    FfmpegDecoder() = default;
    ~FfmpegDecoder() override;
    FfmpegDecoder(const FfmpegDecoder&) = delete;
    FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

    bool open(ReadFn read, const char* demuxer) override;
    bool reopen() override;
    Step next(const AudioFn& onAudio) override;

    uint32_t rate() const override { return rate_; }
    uint32_t channels() const override { return channels_; }
    uint32_t bitsPerSample() const override { return bits_; }
    int64_t nominalBitrate() const override { return bitrate_; }
    uint64_t bytesRead() const override { return bytesRead_; }

private:
    static int readPacket(void* opaque, uint8_t* buf, int size);
    bool openInternal();
    void closeInternal();
    bool emitFrame(const AudioFn& onAudio, uint64_t pos);
    bool switchStream(int index);

    ReadFn read_;
    const char* demuxer_ = nullptr;
    AVFormatContext* fmt_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* pkt_ = nullptr;
    AVFrame* frame_ = nullptr;
    int streamIndex_ = -1;
    uint64_t bytesRead_ = 0;
    uint64_t ioBase_ = 0;         // audio byte offset where the current AVIOContext began
    std::vector<uint8_t> carry_;  // unread bytes carried over to a reopened demuxer
    size_t carryPos_ = 0;
    std::vector<float> out_;
    int badPackets_ = 0;
    bool primed_ = false;  // frame_ holds a decoded frame not yet handed over
    uint64_t primedPos_ = 0;
    uint32_t rate_ = 0, channels_ = 0, bits_ = 0;
    int64_t bitrate_ = 0;
};

constexpr int kIoBufferSize = 4096;
// Only the demuxers and decoders of the formats a radio stream comes in. Anything else
// FFmpeg can read (playlists of local files, manifests naming other servers, images) is
// never looked at, whatever the bytes claim to be.
constexpr const char* kDemuxers = "aac,ogg,flac,mp3";
constexpr const char* kDecoders = "aac,aac_fixed,mp3,mp3float,vorbis,libvorbis,opus,libopus,flac";

// Every demuxer's attempt to open another file or link (a nested playlist entry, a
// manifest's segment) is refused: the stream is the only input.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

template <typename T>
float toFloat(T v);
template <>
float toFloat<uint8_t>(uint8_t v) {
    return (float(v) - 128.0f) / 128.0f;
}
template <>
float toFloat<int16_t>(int16_t v) {
    return float(v) / 32768.0f;
}
template <>
float toFloat<int32_t>(int32_t v) {
    return float(double(v) / 2147483648.0);
}
template <>
float toFloat<float>(float v) {
    return v;
}
template <>
float toFloat<double>(double v) {
    return float(v);
}

template <typename T>
void interleave(const AVFrame* f, int ch, bool planar, float* out) {
    const int n = f->nb_samples;
    if (planar) {
        for (int c = 0; c < ch; ++c) {
            const T* src = reinterpret_cast<const T*>(f->extended_data[c]);
            for (int i = 0; i < n; ++i) out[size_t(i) * ch + c] = toFloat<T>(src[i]);
        }
    } else {
        const T* src = reinterpret_cast<const T*>(f->extended_data[0]);
        for (size_t i = 0; i < size_t(n) * ch; ++i) out[i] = toFloat<T>(src[i]);
    }
}

// A decoder context for the stream's parameters, limited to the decoders we support;
// nullptr when that fails.
AVCodecContext* openCodec(const AVCodec* dec, const AVCodecParameters* par) {
    AVCodecContext* c = avcodec_alloc_context3(dec);
    if (!c) return nullptr;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "codec_whitelist", kDecoders, 0);
    c->thread_count = 1;
    const bool ok = avcodec_parameters_to_context(c, par) >= 0 && avcodec_open2(c, dec, &opts) >= 0;
    av_dict_free(&opts);
    if (!ok) avcodec_free_context(&c);
    return c;
}

FfmpegDecoder::~FfmpegDecoder() {
    closeInternal();
    av_packet_free(&pkt_);
    av_frame_free(&frame_);
}

int FfmpegDecoder::readPacket(void* opaque, uint8_t* buf, int size) {
    auto* self = static_cast<FfmpegDecoder*>(opaque);
    if (self->carryPos_ < self->carry_.size()) {
        const size_t n = std::min<size_t>(size_t(size), self->carry_.size() - self->carryPos_);
        std::memcpy(buf, self->carry_.data() + self->carryPos_, n);
        self->carryPos_ += n;
        return int(n);
    }
    const int n = self->read_(buf, size);
    if (n < 0) return AVERROR_EXIT;
    if (n == 0) return AVERROR_EOF;
    self->bytesRead_ += uint64_t(n);
    return n;
}

bool FfmpegDecoder::open(ReadFn read, const char* demuxer) {
    // Damaged frames of a radio stream are expected and handled here; FFmpeg stays quiet.
    if (!std::getenv("TEMBROLA_DEBUG")) av_log_set_level(AV_LOG_QUIET);
    read_ = std::move(read);
    demuxer_ = demuxer;
    ioBase_ = 0;
    return openInternal();
}

bool FfmpegDecoder::reopen() {
    // Keep what the old demuxer had buffered but not yet used.
    std::vector<uint8_t> rest;
    uint64_t unread = 0;
    if (io_) {
        unread = uint64_t(io_->buf_end - io_->buf_ptr);
        rest.assign(io_->buf_ptr, io_->buf_end);
    }
    if (carryPos_ < carry_.size()) {
        rest.insert(rest.end(), carry_.begin() + long(carryPos_), carry_.end());
        unread += carry_.size() - carryPos_;
    }
    closeInternal();
    carry_ = std::move(rest);
    carryPos_ = 0;
    ioBase_ = bytesRead_ - unread;
    return openInternal();
}

bool FfmpegDecoder::openInternal() {
    // The engine names the demuxer from the sniffed container; bytes it could not name are
    // never probed.
    const AVInputFormat* ifmt = demuxer_ ? av_find_input_format(demuxer_) : nullptr;
    if (!ifmt) return false;
    auto* ioBuf = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!ioBuf) return false;
    io_ = avio_alloc_context(ioBuf, kIoBufferSize, 0, this, &FfmpegDecoder::readPacket, nullptr,
                             nullptr);
    if (!io_) {
        av_free(ioBuf);
        return false;
    }
    io_->seekable = 0;
    fmt_ = avformat_alloc_context();
    if (!fmt_) return false;
    fmt_->pb = io_;
    fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // No long probing before the first sound.
    fmt_->probesize = 32768;
    fmt_->max_analyze_duration = 500000;
    fmt_->fps_probe_size = 0;
    fmt_->io_open = &refuseNestedOpen;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "format_whitelist", kDemuxers, 0);
    av_dict_set(&opts, "codec_whitelist", kDecoders, 0);
    av_dict_set(&opts, "protocol_whitelist", "none", 0);
    const int opened = avformat_open_input(&fmt_, nullptr, ifmt, &opts);
    av_dict_free(&opts);
    if (opened < 0) {
        fmt_ = nullptr;  // freed by avformat_open_input on failure
        return false;
    }
    // The first audio stream (the stream parameters are not complete before decoding).
    const AVCodec* dec = nullptr;
    streamIndex_ = -1;
    for (unsigned i = 0; i < fmt_->nb_streams; ++i) {
        if (fmt_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            streamIndex_ = int(i);
            dec = avcodec_find_decoder(fmt_->streams[i]->codecpar->codec_id);
            break;
        }
    }
    DBG("stream %d dec %p\n", streamIndex_, (const void*)dec);
    if (streamIndex_ < 0 || !dec) return false;
    codec_ = openCodec(dec, fmt_->streams[streamIndex_]->codecpar);
    if (!codec_) return false;
    const AVCodecParameters* par = fmt_->streams[streamIndex_]->codecpar;
    bits_ = 0;
    if (par->codec_id == AV_CODEC_ID_FLAC) {
        bits_ = uint32_t(codec_->bits_per_raw_sample > 0 ? codec_->bits_per_raw_sample
                                                         : par->bits_per_raw_sample);
        if (bits_ == 0) bits_ = uint32_t(av_get_bytes_per_sample(codec_->sample_fmt) * 8);
    }
    if (!pkt_) pkt_ = av_packet_alloc();
    if (!frame_) frame_ = av_frame_alloc();
    if (!pkt_ || !frame_) return false;

    // Decode up to the first frame: its format is the truth (HE-AAC reports its full rate
    // only once decoded). The frame is kept and handed over by the first next().
    for (int tries = 0; tries < 200; ++tries) {
        const int r = av_read_frame(fmt_, pkt_);
        DBG("prime read %d\n", r);
        if (r < 0) return false;
        if (pkt_->stream_index != streamIndex_) {
            av_packet_unref(pkt_);
            continue;
        }
        const uint64_t pos = pkt_->pos >= 0 ? ioBase_ + uint64_t(pkt_->pos) : bytesRead_;
        const int s = avcodec_send_packet(codec_, pkt_);
        av_packet_unref(pkt_);
        DBG("send %d\n", s);
        if (s < 0 && s != AVERROR(EAGAIN)) continue;  // a damaged first packet: try the next
        if (avcodec_receive_frame(codec_, frame_) == 0) {
            rate_ = uint32_t(frame_->sample_rate);
            channels_ = uint32_t(frame_->ch_layout.nb_channels);
            bitrate_ = codec_->bit_rate > 0 ? codec_->bit_rate : par->bit_rate;
            if (rate_ == 0 || channels_ == 0) return false;
            primed_ = true;
            primedPos_ = pos;
            return true;
        }
    }
    return false;
}

void FfmpegDecoder::closeInternal() {
    if (codec_) avcodec_free_context(&codec_);
    if (fmt_) avformat_close_input(&fmt_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    primed_ = false;
    badPackets_ = 0;
    streamIndex_ = -1;
}

bool FfmpegDecoder::emitFrame(const AudioFn& onAudio, uint64_t pos) {
    const int ch = frame_->ch_layout.nb_channels;
    const int n = frame_->nb_samples;
    if (ch <= 0 || n <= 0 || frame_->sample_rate <= 0) return false;
    out_.resize(size_t(n) * size_t(ch));
    const auto fmt = AVSampleFormat(frame_->format);
    const bool planar = av_sample_fmt_is_planar(fmt);
    switch (av_get_packed_sample_fmt(fmt)) {
        case AV_SAMPLE_FMT_U8:
            interleave<uint8_t>(frame_, ch, planar, out_.data());
            break;
        case AV_SAMPLE_FMT_S16:
            interleave<int16_t>(frame_, ch, planar, out_.data());
            break;
        case AV_SAMPLE_FMT_S32:
            interleave<int32_t>(frame_, ch, planar, out_.data());
            break;
        case AV_SAMPLE_FMT_FLT:
            interleave<float>(frame_, ch, planar, out_.data());
            break;
        case AV_SAMPLE_FMT_DBL:
            interleave<double>(frame_, ch, planar, out_.data());
            break;
        default:
            return false;
    }
    rate_ = uint32_t(frame_->sample_rate);
    channels_ = uint32_t(ch);
    onAudio(out_.data(), size_t(n), rate_, channels_, pos);
    return true;
}

bool FfmpegDecoder::switchStream(int index) {
    if (index < 0 || unsigned(index) >= fmt_->nb_streams) return false;
    const AVCodecParameters* par = fmt_->streams[index]->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_AUDIO) return false;
    const AVCodec* dec = avcodec_find_decoder(par->codec_id);
    if (!dec) return false;
    AVCodecContext* c = openCodec(dec, par);
    if (!c) return false;
    avcodec_free_context(&codec_);
    codec_ = c;
    streamIndex_ = index;
    return true;
}

Decoder::Step FfmpegDecoder::next(const AudioFn& onAudio) {
    if (!fmt_ || !codec_) return Step::Error;
    if (primed_) {
        primed_ = false;
        emitFrame(onAudio, primedPos_);
        av_frame_unref(frame_);
        // Frames the first packet may still hold.
        while (avcodec_receive_frame(codec_, frame_) == 0) {
            emitFrame(onAudio, primedPos_);
            av_frame_unref(frame_);
        }
        return Step::Audio;
    }
    for (;;) {
        const int r = av_read_frame(fmt_, pkt_);
        if (r == AVERROR_EOF) return Step::End;
        if (r < 0) return r == AVERROR_EXIT ? Step::End : Step::Error;
        if (pkt_->stream_index != streamIndex_) {
            // A chained Ogg stream whose next part has another codec shows up as a new
            // stream: its packets are what plays from here on.
            if (!switchStream(pkt_->stream_index)) {
                av_packet_unref(pkt_);
                continue;
            }
        }
        const uint64_t pos = pkt_->pos >= 0 ? ioBase_ + uint64_t(pkt_->pos) : bytesRead_;
        const int s = avcodec_send_packet(codec_, pkt_);
        av_packet_unref(pkt_);
        if (s < 0 && s != AVERROR(EAGAIN)) {
            // A damaged packet now and then is skipped; a stream of them needs a new start.
            return ++badPackets_ > 50 ? Step::Error : Step::Audio;
        }
        badPackets_ = 0;
        while (avcodec_receive_frame(codec_, frame_) == 0) {
            emitFrame(onAudio, pos);
            av_frame_unref(frame_);
        }
        return Step::Audio;
    }
}

}  // namespace

}  // namespace audio

extern "C" {

__attribute__((visibility("default"))) audio::Decoder* tembrola_decoder_create(int abi) {
    if (abi != TEMBROLA_DECODER_ABI) return nullptr;
    return new (std::nothrow) audio::FfmpegDecoder;
}

__attribute__((visibility("default"))) void tembrola_decoder_destroy(audio::Decoder* d) {
    delete d;
}
}
