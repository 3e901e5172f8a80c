/*
 * Recognises a stream's container from its first bytes, falling back on the Content-Type only when
 * the bytes carry no known signature. The checks run in a fixed order: Ogg page, FLAC behind an
 * ID3 tag, bare FLAC, any other ID3 tag as MP3, HTML markup or an HTML Content-Type, MPEG frame
 * sync, then Content-Type substrings. demuxerName turns the result into the FFmpeg demuxer name
 * the decoder opens.
 */
#include "audio/format_sniff.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace audio {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool startsWith(const uint8_t* d, size_t n, const char* magic) {
    const size_t m = std::strlen(magic);
    return n >= m && std::memcmp(d, magic, m) == 0;
}

// Size of an ID3v2 tag at the start, or 0.
size_t id3Size(const uint8_t* d, size_t n) {
    if (n < 10 || !startsWith(d, n, "ID3")) return 0;
    // The four size bytes carry 7 bits each; bytes 00 00 02 01 give (2 << 7) | 1 = 257, plus the
    // 10-byte header = 267.
    return 10 + ((size_t(d[6] & 0x7f) << 21) | (size_t(d[7] & 0x7f) << 14) |
                 (size_t(d[8] & 0x7f) << 7) | size_t(d[9] & 0x7f));
}

bool looksLikeHtml(const uint8_t* d, size_t n) {
    size_t i = 0;
    // A UTF-8 byte order mark before the markup is skipped.
    if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) i = 3;
    while (i < n && std::isspace(d[i])) ++i;
    if (i >= n || d[i] != '<') return false;
    // Only the first 64 bytes after the blanks are lowercased and compared.
    std::string head(reinterpret_cast<const char*>(d + i), std::min<size_t>(n - i, 64));
    head = lower(head);
    return head.rfind("<!doctype", 0) == 0 || head.rfind("<html", 0) == 0 ||
           head.rfind("<head", 0) == 0 || head.rfind("<?xml", 0) == 0 || head.rfind("<body", 0) == 0;
}

}  // namespace

Sniffed sniffStream(const uint8_t* d, size_t n, const std::string& contentType) {
    Sniffed r;
    const std::string ct = lower(contentType);
    if (startsWith(d, n, "OggS")) {
        r.container = Container::Ogg;
        // The first page carries the first header packet; FLAC-in-Ogg begins with "\x7fFLAC".
        if (n >= 27) {
            // Byte 26 of the page header counts the segment table entries that follow the 27 fixed
            // bytes; one segment puts the first packet at offset 28, so 33 bytes are needed.
            const size_t segs = d[26];
            const size_t body = 27 + segs;
            if (n >= body + 5 && std::memcmp(d + body, "\x7f" "FLAC", 5) == 0) r.flac = true;
        }
        return r;
    }
    const size_t skip = id3Size(d, n);
    if (skip > 0 && skip + 4 <= n && startsWith(d + skip, n - skip, "fLaC")) {
        r.container = Container::Flac;
        r.flac = true;
        return r;
    }
    if (startsWith(d, n, "fLaC")) {
        r.container = Container::Flac;
        r.flac = true;
        return r;
    }
    // An ID3 tag not followed by "fLaC" is taken as MP3, even when the tag runs past the bytes
    // received.
    if (skip > 0) {
        r.container = Container::Mp3;
        return r;
    }
    if (looksLikeHtml(d, n) || ct.find("text/html") != std::string::npos) {
        r.container = Container::Html;
        return r;
    }
    // 0xFF 0xF1 gives 0xF1 & 0x06 = 0, so ADTS; 0xFF 0xFB gives 0x02, so MP3.
    if (n >= 2 && d[0] == 0xFF && (d[1] & 0xE0) == 0xE0) {
        // Frame sync: layer bits 00 mean ADTS (AAC), anything else MPEG audio.
        r.container = ((d[1] & 0x06) == 0) ? Container::Adts : Container::Mp3;
        return r;
    }
    // The bytes start in the middle of a frame: trust the Content-Type.
    if (ct.find("aac") != std::string::npos || ct.find("mp4a") != std::string::npos) {
        r.container = Container::Adts;
    } else if (ct.find("mpeg") != std::string::npos || ct.find("mp3") != std::string::npos) {
        r.container = Container::Mp3;
    } else if (ct.find("ogg") != std::string::npos || ct.find("opus") != std::string::npos ||
               ct.find("vorbis") != std::string::npos) {
        r.container = Container::Ogg;
    } else if (ct.find("flac") != std::string::npos) {
        r.container = Container::Flac;
        r.flac = true;
    }
    return r;
}

const char* demuxerName(Container c) {
    switch (c) {
    case Container::Mp3: return "mp3";
    case Container::Adts: return "aac";
    case Container::Ogg: return "ogg";
    case Container::Flac: return "flac";
    default: return nullptr;
    }
}

}  // namespace audio
