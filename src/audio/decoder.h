#pragma once
// Decoding of a radio byte stream through FFmpeg, read through our own AVIOContext from a
// read function (the network buffer). Gives interleaved float frames at the stream's own
// rate and channel count, and the byte position (in the audio byte stream) of the packet
// each block came from, so metadata can be tied to what is heard.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;

namespace audio {

class Decoder {
public:
    // Reads up to n bytes into dst; returns the count, 0 at the end of the stream, -1 when
    // the read was aborted.
    using ReadFn = std::function<int(uint8_t* dst, int n)>;
    // One block of interleaved float frames.
    using AudioFn = std::function<void(const float* data, size_t frames, uint32_t rate,
                                       uint32_t channels, uint64_t bytePos)>;

    Decoder() = default;
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Opens the demuxer (by name, or probing when null) and the decoder, and decodes up to the
    // first audio frame, so rate() and channels() are known. Returns false when the bytes are
    // no audio that we can decode.
    bool open(ReadFn read, const char* demuxer);
    // Opens again on the same byte stream, continuing with the bytes the old demuxer had read
    // but not used (a chained Ogg stream starts a new logical bitstream).
    bool reopen();

    enum class Step { Audio, End, Error };
    // Demuxes and decodes the next packet, handing its frames to onAudio.
    Step next(const AudioFn& onAudio);

    uint32_t rate() const { return rate_; }
    uint32_t channels() const { return channels_; }
    uint32_t bitsPerSample() const { return bits_; }
    int64_t nominalBitrate() const { return bitrate_; }  // bit/s from the stream headers, or 0
    uint64_t bytesRead() const { return bytesRead_; }  // handed over by the read function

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
    uint64_t ioBase_ = 0;            // audio byte offset where the current AVIOContext began
    std::vector<uint8_t> carry_;     // unread bytes carried over to a reopened demuxer
    size_t carryPos_ = 0;
    std::vector<float> out_;
    int badPackets_ = 0;
    bool primed_ = false;            // frame_ holds a decoded frame not yet handed over
    uint64_t primedPos_ = 0;
    uint32_t rate_ = 0, channels_ = 0, bits_ = 0;
    int64_t bitrate_ = 0;
};

}  // namespace audio
