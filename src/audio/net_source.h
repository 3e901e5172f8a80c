#pragma once
// The network side of a stream: one download thread per stream (libcurl) that follows
// playlist links, takes the ICY/HTTP headers, strips the in-band ICY metadata and fills a
// ring buffer that the decoder side reads. No decoding and no sound here.
//
// The request: "Icy-MetaData: 1", User-Agent "Tembrola/<version>", http and https only
// (also for redirects, at most 5, http to https allowed), certificate checks on, the
// "ICY 200 OK" status line of old servers accepted. An empty proxy means a direct connection
// (proxy variables of the environment are not used either).
//
// Playlists (with followPlaylists): M3U/M3U8 and PLS answers, told by Content-Type or by
// their first bytes, are read (at most 64 KB) and their entries tried in order until one
// plays; a playlist may point to a playlist, 5 levels deep; at most 10 connections per
// open(). Without followPlaylists a playlist is a format error.
//
// Error codes of open():
//   BASS_ERROR_FILEOPEN  refused or dead port, unknown host, HTTP status 300 and up (404 ...),
//                        TLS failure, too many redirects, a non-http(s) link, an empty
//                        answer, every playlist entry failing this way; also after abort()
//   BASS_ERROR_NONET     the proxy's host name cannot be resolved
//   BASS_ERROR_TIMEOUT   no connection, or no bytes, for cfg.timeoutMs; or an answer
//                        (headers, playlist) still not complete after 2 × cfg.timeoutMs
//   BASS_ERROR_FILEFORM  a web page (text/html, or a body starting like HTML), text that is
//                        neither playlist nor audio, a playlist without usable entries or
//                        nested too deep, a playlist while followPlaylists is off
//   BASS_ERROR_ALREADY   open() called a second time on the same object
// For a playlist whose entries all fail, the code of the last entry tried is returned.
//
// Buffer: capacity = kbps × 125 × bufferSeconds bytes (kbps × 625 for 5 s), with 128 kbps
// assumed until the bitrate is known (icy-br, or "bitrate=" in ice-audio-info, or
// setBitrateKbps()). When the buffer is full the download waits; nothing is dropped.
// A transfer that delivers nothing for cfg.timeoutMs (while the buffer has room) is given up:
// connected() turns false and read() returns 0 once the buffer is drained, as when the
// server closes the connection.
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

// The proxy text split for libcurl: "login:password@address:port" gives the user "login",
// the password "password" (it may itself hold ':' or '@') and the address "address:port".
struct ProxySetting {
    std::string address;  // empty: direct connection
    std::string user;
    std::string password;
};
ProxySetting parseProxy(const std::string& text);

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
    // Returns 0 or an engine error code (see the table above). One open() per object.
    // onHeaders gets the status line and header lines of the final response joined by
    // "\r\n", once, on the calling thread, before open() returns 0.
    // onMeta is called on the download thread for each metadata block, at the moment its
    // bytes arrive; MetaEvent::audioOffset tells where it belongs in the audio stream (the
    // value of read()'s byte count at which it takes effect).
    int open(const std::string& url, const NetConfig& cfg, HeaderCallback onHeaders,
             MetaCallback onMeta);

    // Reads up to n audio bytes (metadata removed). Blocks until at least one byte is there,
    // the stream ended, or abort(); returns 0 at the end of the stream.
    size_t read(uint8_t* dst, size_t n);
    // Peeks at the first bytes without consuming them (format sniffing). Waits until n bytes
    // are there (at most a full buffer), the stream ended, or abort().
    size_t peek(uint8_t* dst, size_t n);

    void abort();  // any thread; wakes every blocked call
    bool aborted() const;  // abort() was called (open() then returns BASS_ERROR_FILEOPEN)

    // Sizes the buffer for this bitrate (e.g. once the decoder knows it); bitrateKbps() then
    // reports it. Data already buffered is kept.
    void setBitrateKbps(int kbps);

    uint64_t bufferSize() const;  // FILEPOS_END: ring buffer capacity in bytes
    uint64_t buffered() const;    // FILEPOS_BUFFER: bytes waiting in the buffer
    bool connected() const;       // FILEPOS_CONNECTED: the download still runs
    // Status line and header lines of the final response, each line followed by one NUL
    // ("HTTP/1.0 200 OK\0Content-Type: audio/mpeg\0"); empty before open() succeeded.
    // Append one more NUL for the tag form that ends with an empty line.
    std::string httpHeaders() const;
    std::string icyHeaders() const;   // only the icy-* header lines, in the same form
    std::string contentType() const;
    int bitrateKbps() const;  // from icy-br (or ice-audio-info) or setBitrateKbps(), else 0

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace audio
