/*
 * Collects the header lines of the latest response and reads values from them. Lookups scan the
 * lines in order, so the first line with a matching name wins. Numbers are parsed by
 * leadingNumber, and each result is range-checked before use.
 */
#include "audio/http_headers.h"

#include <algorithm>
#include <cctype>

namespace audio {

namespace {

char lowerChar(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Leading decimal number of s (after blanks), or -1.
long long leadingNumber(std::string_view s) {
    s = trimBlanks(s);
    long long v = 0;
    size_t i = 0;
    // At most 12 digits are read, so v stays below 10^12 and cannot overflow; "1234567890123"
    // yields 123456789012, which the range checks then reject.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && i < 12; ++i) v = v * 10 + (s[i] - '0');
    return i == 0 ? -1 : v;
}

}  // namespace

bool startsWithCi(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lowerChar(s[i]) != lowerChar(prefix[i])) return false;
    return true;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

void ResponseHeaders::addLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // A new status line, as after a redirect, discards the headers gathered so far.
    if (startsWithCi(line, "HTTP/") || startsWithCi(line, "ICY ")) {
        status.assign(line);
        lines.clear();
    } else if (!line.empty() && lines.size() < kMaxLines) {
        lines.emplace_back(line);
    }
}

std::optional<std::string> ResponseHeaders::value(std::string_view name) const {
    for (const std::string& h : lines) {
        // The colon must follow the name directly: "icy-metaint : 8192" does not match.
        if (h.size() > name.size() && h[name.size()] == ':' && startsWithCi(h, name))
            return std::string(trimBlanks(std::string_view(h).substr(name.size() + 1)));
    }
    return std::nullopt;
}

uint64_t ResponseHeaders::metaint() const {
    const std::optional<std::string> v = value("icy-metaint");
    if (!v) return 0;
    const long long mi = leadingNumber(*v);
    // "8192" gives 8192; "0", "abc" or a value above kMaxMetaint gives 0.
    return mi > 0 && static_cast<uint64_t>(mi) <= kMaxMetaint ? static_cast<uint64_t>(mi) : 0;
}

int ResponseHeaders::bitrateKbps() const {
    if (const std::optional<std::string> v = value("icy-br")) {
        const long long br = leadingNumber(*v);
        if (br >= kMinKbps && br <= kMaxKbps) return static_cast<int>(br);
    }
    if (const std::optional<std::string> v = value("ice-audio-info")) {
        std::string lower(*v);
        // Lowercasing lets "Bitrate=" match; "channels=2;bitrate=128" gives 128 from the text
        // after the 8 characters of "bitrate=".
        std::transform(lower.begin(), lower.end(), lower.begin(), lowerChar);
        const size_t at = lower.find("bitrate=");
        if (at != std::string::npos) {
            const long long br = leadingNumber(std::string_view(lower).substr(at + 8));
            if (br >= kMinKbps && br <= kMaxKbps) return static_cast<int>(br);
        }
    }
    return 0;
}

}  // namespace audio
