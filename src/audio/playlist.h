#pragma once
// Station links that are playlists rather than streams: M3U (plain and extended, also the
// UTF-8 ".m3u8" form) and PLS. No network code here: the download thread hands over the
// Content-Type, the link and the first body bytes, and later the whole (bounded) text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace audio {

// What the answer to a request is.
enum class BodyKind {
    NeedMore,  // not enough body bytes yet to tell
    Audio,     // a stream for the decoder
    Playlist,  // M3U or PLS text to follow
    Html,      // a web page: a format error, never played
    Unknown,   // text that is neither a playlist nor audio: a format error
};

constexpr size_t kPlaylistMaxBytes = 64 * 1024;  // larger playlists are cut to this size
constexpr size_t kPlaylistMaxEntries = 64;
constexpr size_t kSniffBytes = 512;  // body bytes looked at before the kind is decided

// Decides from the Content-Type (parameters allowed), the request link (its extension) and
// the first body bytes. complete: the body has ended, `head` is all there is.
// Order: a web page (by type or by content) first, then a playlist by its first line
// ("#EXTM3U", "[playlist]"); then a playlist type means a playlist unless the body is binary,
// an audio type means audio unless the body is a list of links; for other types
// (text/plain, application/octet-stream, none) binary content is audio, text with a link in
// it is a playlist and any other text is Unknown. Audio types are decided after 64 bytes,
// others after kSniffBytes (or at the end of a shorter body).
BodyKind classifyBody(std::string_view contentType, std::string_view url, std::string_view head,
                      bool complete);

// The entries of an M3U or PLS text as absolute http/https links, in playlist order (PLS by
// entry number), relative entries resolved against baseUrl (the playlist's own link after
// redirects). Comments, blank lines, a UTF-8 byte order mark and CR/LF/CRLF line ends are
// handled; entries with control bytes, other schemes or local file paths are left out.
// Only the first kPlaylistMaxBytes and kPlaylistMaxEntries count. An HLS media playlist
// (a list of short segments, "#EXT-X-TARGETDURATION") is not a radio stream: no entries.
std::vector<std::string> parsePlaylist(std::string_view text, const std::string& baseUrl);

// `ref` made absolute against `base`; empty when that gives no http/https link.
std::string resolveUrl(const std::string& base, const std::string& ref);

}  // namespace audio
