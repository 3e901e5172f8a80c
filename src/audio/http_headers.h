#pragma once
// The header block of an answer as the download thread receives it, one line at a time, and
// what the player takes from it: the metadata interval and the bitrate. No network code, so
// every byte a server may send can be tried on it directly.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace audio {

// Case-insensitive (ASCII) prefix test.
bool startsWithCi(std::string_view s, std::string_view prefix);
// s without leading blanks/tabs and trailing blanks/tabs/CR/LF.
std::string_view trimBlanks(std::string_view s);

struct ResponseHeaders {
    static constexpr size_t kMaxLines = 200;  // further header lines are ignored
    static constexpr uint64_t kMaxMetaint = 1u << 24;
    static constexpr int kMinKbps = 8;
    static constexpr int kMaxKbps = 10000;

    std::string status;              // status line of the latest response
    std::vector<std::string> lines;  // its header lines, without line ends

    // One line as it arrived, line end included or not. A status line ("HTTP/...", or
    // "ICY ..." of old servers) starts a new response (after a redirect) and drops the
    // header lines of the previous one; empty lines are left out.
    void addLine(std::string_view raw);

    // The value of header `name` (case-insensitive, blanks trimmed); nullopt when absent.
    std::optional<std::string> value(std::string_view name) const;
    // icy-metaint, 0 when absent or out of range (1 .. kMaxMetaint).
    uint64_t metaint() const;
    // icy-br, else "bitrate=" in ice-audio-info, within kMinKbps .. kMaxKbps; else 0.
    int bitrateKbps() const;
};

}  // namespace audio
