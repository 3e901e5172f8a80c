// The header lines of an answer as they arrive one by one: what the player takes from them
// (metadata interval, bitrate), and a redirect's headers giving way to the final answer's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/http_headers.h"

namespace {

audio::ResponseHeaders receive(const std::vector<std::string>& lines) {
    audio::ResponseHeaders h;
    for (const std::string& l : lines) h.addLine(l);
    return h;
}

TEST(HttpHeaders, MetaintAndBitrate) {
    struct Case {
        std::vector<std::string> lines;
        uint64_t metaint;
        int kbps;
    };
    const Case cases[] = {
        {{"HTTP/1.0 200 OK\r\n", "icy-metaint:16000\r\n", "icy-br:128\r\n"}, 16000, 128},
        {{"ICY 200 OK\r\n", "ICY-METAINT: 8192 \r\n", "Icy-Br: 64,64\r\n"}, 8192, 64},
        // Out of range or not a number: no metadata, bitrate unknown.
        {{"HTTP/1.0 200 OK", "icy-metaint: 0", "icy-br: 4"}, 0, 0},
        {{"HTTP/1.0 200 OK", "icy-metaint: 16777217", "icy-br: 10001"}, 0, 0},
        {{"HTTP/1.0 200 OK", "icy-metaint: -5", "icy-br: fast"}, 0, 0},
        {{"HTTP/1.0 200 OK", "icy-metaint: 99999999999999999999"}, 0, 0},
        // icy-br wins; else the bitrate of ice-audio-info.
        {{"HTTP/1.0 200 OK", "ice-audio-info: channels=2;Bitrate=96", "icy-br: 48"}, 0, 48},
        {{"HTTP/1.0 200 OK", "ice-audio-info: channels=2;Bitrate=96"}, 0, 96},
        {{"HTTP/1.0 200 OK", "ice-audio-info: ice-bitrate=96"}, 0, 96},
        // The name must be the whole key: "icy-metaintx" is another header.
        {{"HTTP/1.0 200 OK", "icy-metaintx: 100", "icy-metaint 100"}, 0, 0},
        // A redirect's headers are dropped when the next answer begins.
        {{"HTTP/1.1 302 Found", "icy-metaint: 100", "icy-br: 32", "", "HTTP/1.1 200 OK"}, 0, 0},
    };
    for (const Case& c : cases) {
        const audio::ResponseHeaders h = receive(c.lines);
        SCOPED_TRACE(c.lines.back());
        EXPECT_EQ(h.metaint(), c.metaint);
        EXPECT_EQ(h.bitrateKbps(), c.kbps);
    }
}

TEST(HttpHeaders, LinesKeptWithoutLineEndsAndBounded) {
    audio::ResponseHeaders h =
        receive({"HTTP/1.1 200 OK\r\n", "Content-Type: audio/mpeg\r\n", "\r\n"});
    EXPECT_EQ(h.status, "HTTP/1.1 200 OK");
    EXPECT_EQ(h.lines, std::vector<std::string>{"Content-Type: audio/mpeg"});
    EXPECT_EQ(h.value("content-type"), "audio/mpeg");
    EXPECT_FALSE(h.value("content-length").has_value());
    for (int i = 0; i < 1000; ++i) h.addLine("X-Filler: " + std::to_string(i) + "\r\n");
    EXPECT_EQ(h.lines.size(), audio::ResponseHeaders::kMaxLines);
}

}  // namespace
