#pragma once
// The network side of a stream: one download thread per stream (libcurl) that follows
// playlist links, takes the ICY/HTTP headers, strips the in-band ICY metadata and fills a
// ring buffer that the decoder side reads. No decoding and no sound here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace audio {

struct NetConfig {
    bool followPlaylists = true;   // BASS_CONFIG_NET_PLAYLIST
    std::string proxy;             // "login:password@address:port", "address:port" or empty
    int timeoutMs = 5000;          // connect timeout and stall timeout
    double bufferSeconds = 5.0;    // ring buffer size in seconds at the stream's bitrate
};

// One metadata block as it came out of the stream, with the position in the audio byte
// stream (bytes handed to read() so far) at which it was found.
struct MetaEvent {
    std::string text;      // e.g. "StreamTitle='Artist - Song';StreamUrl='';" without padding
    uint64_t audioOffset;  // audio bytes before this block
};

class NetSource {
public:
    using HeaderCallback = std::function<void(const std::string& statusAndHeaders)>;
    using MetaCallback = std::function<void(const MetaEvent&)>;

    NetSource();
    ~NetSource();  // aborts and joins the download thread
    NetSource(const NetSource&) = delete;
    NetSource& operator=(const NetSource&) = delete;

    // Connects (blocking, bounded by the timeout and by abort()), follows playlists and
    // redirects, and returns once the headers are in and the first audio bytes can be read.
    // Returns 0 or an engine error code (BASS_ERROR_FILEOPEN, _TIMEOUT, _FILEFORM, _NONET ...).
    // onHeaders gets the status line and header lines joined by "\r\n" once, before return.
    int open(const std::string& url, const NetConfig& cfg, HeaderCallback onHeaders,
             MetaCallback onMeta);

    // Reads up to n audio bytes (metadata removed). Blocks until at least one byte is there,
    // the stream ended, or abort(); returns 0 at the end of the stream.
    size_t read(uint8_t* dst, size_t n);
    // Peeks at the first bytes without consuming them (format sniffing); may block like read.
    size_t peek(uint8_t* dst, size_t n);

    void abort();  // any thread; wakes every blocked call

    uint64_t bufferSize() const;  // FILEPOS_END: ring buffer capacity in bytes
    uint64_t buffered() const;    // FILEPOS_BUFFER: bytes waiting in the buffer
    bool connected() const;       // FILEPOS_CONNECTED: the download still runs
    std::string httpHeaders() const;  // header lines of the final response, "\0"-joined
    std::string icyHeaders() const;   // only the icy-* lines, "\0"-joined
    std::string contentType() const;
    int bitrateKbps() const;  // from icy-br when the server sends it, else 0

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace audio
