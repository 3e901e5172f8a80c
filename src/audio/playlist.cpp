/*
 * Decides whether a fetched response is audio, a playlist, a web page or unknown text, and turns
 * M3U or PLS text into absolute http/https links. classifyBody combines the media type from the
 * Content-Type with sniffing of the first body bytes and, last of all, the link's extension, and
 * asks for more bytes until enough are buffered. parsePlaylist bounds and splits the text,
 * collects PLS FileN values or non-comment M3U lines, and passes each through resolveUrl.
 * resolveUrl resolves the link against the base with libcurl's URL API and keeps only http and
 * https results.
 */
#include "audio/playlist.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace audio {

namespace {

// The cast through unsigned char is needed because std::tolower is undefined for negative values,
// which bytes of 0x80 and above give where char is signed.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string toLower(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), lower);
    return r;
}

// ASCII case-insensitive; a prefix longer than s fails at once instead of reading past its end.
bool startsWithCi(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(s[i]) != lower(prefix[i])) return false;
    return true;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Only spaces and tabs are removed, because splitLines has already taken off the line ends.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// Removes at most one UTF-8 byte order mark; text without one is returned unchanged.
std::string_view stripBom(std::string_view s) {
    if (s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xEF &&
        static_cast<unsigned char>(s[1]) == 0xBB && static_cast<unsigned char>(s[2]) == 0xBF)
        s.remove_prefix(3);
    return s;
}

std::string_view skipSpace(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// Splits at CRLF, LF or CR.
std::vector<std::string_view> splitLines(std::string_view s) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' || s[i] == '\r') {
            lines.push_back(s.substr(start, i - start));
            // A CR directly followed by LF is one line end, so "a\r\nb" gives "a","b" and not
            // "a","","b".
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // A final line without a line end is still kept; a trailing line end adds no empty line, but
    // blank lines in between do give empty entries.
    if (start < s.size()) lines.push_back(s.substr(start));
    return lines;
}

// Tabs count here too, so a link candidate with a tab is rejected.
bool hasControlBytes(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// Only C0 control bytes other than tab, LF, CR and form feed mark binary data; bytes of 0x80 and
// above pass, so UTF-8 text counts as text.
bool looksLikeText(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f';
    });
}

// "Audio/MPEG; charset=x" gives "audio/mpeg"; without a ';', substr(0, npos) keeps the whole
// value.
std::string mediaType(std::string_view contentType) {
    size_t semi = contentType.find(';');
    return toLower(trim(contentType.substr(0, semi)));
}

bool isPlaylistType(const std::string& t) {
    static const char* const kTypes[] = {
        "audio/x-mpegurl", "audio/mpegurl",   "application/x-mpegurl", "application/mpegurl",
        "application/vnd.apple.mpegurl",      "audio/x-scpls",         "audio/scpls",
        "application/x-scpls",                "application/pls+xml",   "application/pls",
    };
    return std::find(std::begin(kTypes), std::end(kTypes), t) != std::end(kTypes);
}

bool isAudioType(const std::string& t) {
    return startsWithCi(t, "audio/") || startsWithCi(t, "video/") || t == "application/ogg" ||
           t == "application/x-ogg" || t == "application/flac";
}

bool hasPlaylistExtension(std::string_view url) {
    size_t cut = url.find_first_of("?#");
    std::string path = toLower(url.substr(0, cut));
    return endsWith(path, ".m3u") || endsWith(path, ".m3u8") || endsWith(path, ".pls");
}

// The first line that is neither blank nor a comment holds a link.
bool firstEntryIsLink(std::string_view text) {
    for (std::string_view line : splitLines(text)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Only the first content line decides, and a "://" anywhere in it is enough.
        return line.find("://") != std::string_view::npos;
    }
    return false;
}

// An empty string is not digits, so "host:/x" or "File=" without a number are rejected.
bool isDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "host:port/..." without a scheme, as some playlists write stream links.
bool isBareHostPort(std::string_view s) {
    size_t colon = s.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    for (size_t i = 0; i < colon; ++i) {
        char c = s[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    }
    size_t end = s.find('/', colon);
    // With no '/', npos as the length takes the rest; otherwise "h:80/x" gives colon 1, end 4 and
    // substr(2, 2) = "80".
    return isDigits(s.substr(colon + 1, end == std::string_view::npos ? end : end - colon - 1));
}

}  // namespace

BodyKind classifyBody(std::string_view contentType, std::string_view url, std::string_view head,
                      bool complete) {
    const std::string type = mediaType(contentType);
    // A web page type decides at once, before any body bytes have arrived.
    if (type == "text/html" || type == "application/xhtml+xml") return BodyKind::Html;
    const bool audioType = isAudioType(type) && !isPlaylistType(type);
    // Until the body ends, audio types wait for 64 bytes and all others for kSniffBytes; a
    // complete body of any length is judged as it is.
    if (!complete && head.size() < (audioType ? size_t{64} : kSniffBytes))
        return BodyKind::NeedMore;

    // The byte order mark and leading whitespace are skipped only for the signature checks;
    // looksLikeText below still sees the raw head.
    std::string_view text = skipSpace(stripBom(head));
    if (startsWithCi(text, "<!doctype html") || startsWithCi(text, "<html"))
        return BodyKind::Html;
    if (startsWithCi(text, "#extm3u") || startsWithCi(text, "[playlist]"))
        return BodyKind::Playlist;
    // Servers get the type wrong both ways: binary data under a playlist type is a stream,
    // a list of links under an audio type is a playlist.
    if (isPlaylistType(type)) return looksLikeText(head) ? BodyKind::Playlist : BodyKind::Audio;
    if (audioType)
        return looksLikeText(head) && firstEntryIsLink(text) ? BodyKind::Playlist : BodyKind::Audio;
    // An empty head under a playlist type has already returned Playlist, because empty text counts
    // as text; here, with no helpful type, it gives Unknown.
    if (head.empty()) return BodyKind::Unknown;
    if (!looksLikeText(head)) return BodyKind::Audio;
    // The extension matters only for text whose first entry is not a link.
    if (firstEntryIsLink(text) || hasPlaylistExtension(url)) return BodyKind::Playlist;
    return BodyKind::Unknown;
}

std::string resolveUrl(const std::string& base, const std::string& refIn) {
    std::string ref = refIn;
    // An empty reference, a backslash, a space or any control byte gives no link at all.
    if (ref.empty() || ref.find('\\') != std::string::npos || hasControlBytes(ref) ||
        ref.find(' ') != std::string::npos)
        return {};
    // A drive letter ("C:/Music/a.mp3") is a local file, not a link.
    if (ref.size() >= 2 && std::isalpha(static_cast<unsigned char>(ref[0])) && ref[1] == ':')
        return {};
    if (ref.find("://") == std::string::npos && isBareHostPort(ref)) ref = "http://" + ref;

    // curl_url_cleanup frees the handle on every return path.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
    if (!u) return {};
    // Setting the reference on a handle that holds the base resolves it relative to that base; an
    // absolute reference replaces the base.
    if (!base.empty()) curl_url_set(u.get(), CURLUPART_URL, base.c_str(), 0);
    if (curl_url_set(u.get(), CURLUPART_URL, ref.c_str(), 0) != CURLUE_OK) return {};
    char* scheme = nullptr;
    if (curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return {};
    std::string s = toLower(scheme);
    curl_free(scheme);
    // Compared in lowercase; every other scheme, such as file or ftp, gives an empty result.
    if (s != "http" && s != "https") return {};
    char* full = nullptr;
    if (curl_url_get(u.get(), CURLUPART_URL, &full, 0) != CURLUE_OK) return {};
    // Copied into a std::string before curl_free releases the library's buffer.
    std::string result = full;
    curl_free(full);
    return result;
}

std::vector<std::string> parsePlaylist(std::string_view text, const std::string& baseUrl) {
    // After the cut the text goes back to its last line end, so no half line is parsed; with no
    // line end in the first kPlaylistMaxBytes nothing is left.
    if (text.size() > kPlaylistMaxBytes) {
        text = text.substr(0, kPlaylistMaxBytes);
        size_t lastEnd = text.find_last_of("\r\n");
        text = lastEnd == std::string_view::npos ? std::string_view{} : text.substr(0, lastEnd);
    }
    text = stripBom(text);
    const std::vector<std::string_view> lines = splitLines(text);

    bool pls = false;
    for (std::string_view raw : lines) {
        std::string_view line = trim(raw);
        // A target duration line anywhere rejects the whole text, even text that also has a
        // "[playlist]" line.
        if (startsWithCi(line, "#EXT-X-TARGETDURATION")) return {};
        // "[playlist]" on any line, not only the first, switches to PLS parsing.
        if (startsWithCi(line, "[playlist]")) pls = true;
    }

    std::vector<std::string> candidates;
    if (pls) {
        // FileN=link; entries in the order of N, the first of equal numbers first.
        std::vector<std::pair<long, std::string>> numbered;
        for (std::string_view raw : lines) {
            std::string_view line = trim(raw);
            size_t eq = line.find('=');
            if (eq == std::string_view::npos) continue;
            std::string_view key = trim(line.substr(0, eq));
            // startsWithCi runs first, so key has at least four characters and substr(4) is valid;
            // the 12-character limit leaves at most 8 digits, which std::stol cannot overflow.
            if (!startsWithCi(key, "file") || !isDigits(key.substr(4)) || key.size() > 12)
                continue;
            long n = std::stol(std::string(key.substr(4)));
            numbered.emplace_back(n, std::string(trim(line.substr(eq + 1))));
        }
        // Stable, so File2, File1, File1 gives the first File1, the second File1, then File2.
        std::stable_sort(numbered.begin(), numbered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& e : numbered) candidates.push_back(std::move(e.second));
    } else {
        for (std::string_view raw : lines) {
            std::string_view line = trim(raw);
            if (line.empty() || line[0] == '#') continue;
            // EXTINF titles and other '#' lines are skipped; any other non-blank line is a
            // candidate.
            candidates.emplace_back(line);
        }
    }

    std::vector<std::string> entries;
    for (const std::string& c : candidates) {
        // Candidates over 4096 bytes are dropped before they reach libcurl.
        if (c.size() > 4096) continue;
        std::string url = resolveUrl(baseUrl, c);
        if (url.empty()) continue;
        entries.push_back(std::move(url));
        // Only links that resolved count toward kPlaylistMaxEntries; rejected candidates do not.
        if (entries.size() >= kPlaylistMaxEntries) break;
    }
    return entries;
}

}  // namespace audio
