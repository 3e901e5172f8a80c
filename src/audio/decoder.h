#pragma once
// The decoder side of a radio stream: bytes from a read function (the network buffer) in,
// interleaved float frames at the stream's own rate and channel count out, each block with
// the byte position (in the audio byte stream) of the frame it came from, so metadata can
// be tied to what is heard.
//
// Two implementations: MP3 through libmpg123, linked into the engine, and everything else
// through FFmpeg in a module of its own (libtembrola-ffmpeg.so) that is loaded only when a
// stream needs it. This header is all the module shares with the engine: the interface
// below (a vtable) and two extern "C" entry points.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace audio {

enum class Container;

class Decoder {
public:
    // Reads up to n bytes into dst; returns the count, 0 at the end of the stream, -1 when
    // the read was aborted.
    using ReadFn = std::function<int(uint8_t* dst, int n)>;
    // One block of interleaved float frames.
    using AudioFn = std::function<void(const float* data, size_t frames, uint32_t rate,
                                       uint32_t channels, uint64_t bytePos)>;
    enum class Step { Audio, End, Error };

    virtual ~Decoder() = default;

    // Opens the decoder (FFmpeg: the demuxer by name; no name, no stream) and decodes up
    // to the first audio frame, so rate() and channels() are known. Returns false when the
    // bytes are no audio that we can decode.
    virtual bool open(ReadFn read, const char* demuxer) = 0;
    // Opens again on the same byte stream, continuing with the bytes not yet used (a chained
    // Ogg stream starts a new logical bitstream; a damaged stretch needs a new start).
    virtual bool reopen() = 0;
    // Decodes the next packet, handing its frames to onAudio.
    virtual Step next(const AudioFn& onAudio) = 0;

    virtual uint32_t rate() const = 0;
    virtual uint32_t channels() const = 0;
    virtual uint32_t bitsPerSample() const = 0;  // FLAC only, else 0
    virtual int64_t nominalBitrate() const = 0;  // bit/s from the stream headers, or 0
    virtual uint64_t bytesRead() const = 0;      // handed over by the read function
};

// Owns a decoder and frees it where it was made (the engine or the module).
using DecoderPtr = std::unique_ptr<Decoder, void (*)(Decoder*)>;

// A decoder for the sniffed container: libmpg123 for MPEG audio, the FFmpeg module for the
// rest. Null when the module cannot be loaded.
DecoderPtr createDecoder(Container container);

// True when a module may be loaded from `path` (a folder or a file): it belongs to root or
// to the user running the program, and neither its group nor others may write to it.
bool isTrustedModulePath(const std::string& path);

// The MP3 decoder of the engine itself.
DecoderPtr createMpg123Decoder();

}  // namespace audio

// Entry points of the FFmpeg module. The version guards against a module of another build.
#define TEMBROLA_DECODER_ABI 1
#define TEMBROLA_DECODER_CREATE "tembrola_decoder_create"
#define TEMBROLA_DECODER_DESTROY "tembrola_decoder_destroy"
extern "C" {
using TembrolaDecoderCreateFn = audio::Decoder* (*)(int abi);
using TembrolaDecoderDestroyFn = void (*)(audio::Decoder*);
}
