// Playlist recognition and the M3U/PLS readers against real-world and hostile texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/playlist.h"

namespace {

using audio::BodyKind;

std::string binary(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i & 0xFF));
    return s;
}

TEST(Playlist, ParseTable) {
    struct Row {
        const char* name;
        std::string text;
        std::string base;
        std::vector<std::string> expected;
    };
    const std::string base = "http://host.example/lists/radio.m3u";
    std::string manyLines;
    for (int i = 0; i < 100000; ++i) manyLines += "http://a.example/" + std::to_string(i) + "\n";
    std::vector<std::string> first64;
    for (size_t i = 0; i < audio::kPlaylistMaxEntries; ++i)
        first64.push_back("http://a.example/" + std::to_string(i));

    const std::vector<Row> rows = {
        {"plain m3u", "http://a.example:8000/stream\n", base, {"http://a.example:8000/stream"}},
        {"no final line end", "http://a.example/s", base, {"http://a.example/s"}},
        {"extended m3u, BOM, CRLF, comments, blank lines",
         "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:-1,Radio One\r\nhttp://a.example:8000/live\r\n\r\n"
         "  #EXTINF:-1,Two\r\n  https://b.example/x.mp3  \r\n",
         base, {"http://a.example:8000/live", "https://b.example/x.mp3"}},
        {"relative entries", "stream.mp3\n/abs/live\n../up.aac\n//cdn.example/c\n", base,
         {"http://host.example/lists/stream.mp3", "http://host.example/abs/live",
          "http://host.example/up.aac", "http://cdn.example/c"}},
        {"host:port without scheme", "radio.example.com:8000/live\n", base,
         {"http://radio.example.com:8000/live"}},
        {"pls in entry-number order",
         "[playlist]\nNumberOfEntries=2\nFile2=http://b.example/\nTitle1=One\n"
         "File1=http://a.example/\nLength1=-1\nVersion=2\n",
         base, {"http://a.example/", "http://b.example/"}},
        {"pls with CR line ends, lower-case keys, blanks around =",
         "[Playlist]\rfile1 = http://x.example/s\rfile3=relative.ogg\r", base,
         {"http://x.example/s", "http://host.example/lists/relative.ogg"}},
        {"empty text", "", base, {}},
        {"header only", "#EXTM3U\r\n", base, {}},
        {"pls without entries", "[playlist]\nNumberOfEntries=0\n", base, {}},
        {"other schemes and local files left out",
         "file:///etc/passwd\nC:\\Music\\a.mp3\nD:/b.mp3\nmms://x.example/y\n"
         "rtsp://a.example/b\njavascript:alert(1)\nhttps://ok.example/s\n",
         base, {"https://ok.example/s"}},
        {"HLS media playlist is no stream", "#EXTM3U\n#EXT-X-TARGETDURATION:10\nseg1.ts\nseg2.ts\n",
         base, {}},
        {"binary data", binary(4096), base, {}},
        {"huge list: first 64 entries only", manyLines, base, first64},
        {"one huge line", "http://a.example/" + std::string(200000, 'x') + "\n", base, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(audio::parsePlaylist(r.text, r.base), r.expected);
    }
}

TEST(Playlist, ClassifyTable) {
    struct Row {
        const char* name;
        std::string type, url, head;
        bool complete;
        BodyKind expected;
    };
    const std::string mp3 = std::string("\xFF\xFB\x90\x64", 4) + binary(200);
    const std::string ogg = std::string("OggS\0\x02", 6) + binary(600);
    const std::string pls = "[playlist]\nFile1=http://a.example/\n";
    const std::vector<Row> rows = {
        {"audio type, enough bytes", "audio/mpeg", "", mp3, false, BodyKind::Audio},
        {"audio type, too few bytes yet", "audio/mpeg", "", mp3.substr(0, 40), false, BodyKind::NeedMore},
        {"audio type, short complete body", "audio/aacp", "", mp3.substr(0, 4), true, BodyKind::Audio},
        {"ogg type", "application/ogg", "", ogg.substr(0, 64), false, BodyKind::Audio},
        {"html by type, before any byte", "text/html; charset=utf-8", "", "", false, BodyKind::Html},
        {"html by content under text/plain", "text/plain", "", "<!DOCTYPE html>\n<html></html>", true, BodyKind::Html},
        {"html by content under an audio type", "audio/mpeg", "", "\n  <html><body>Server error: the stream is not available at the moment</body></html>", false, BodyKind::Html},
        {"m3u type", "audio/x-mpegurl", "", "http://a.example/\n", true, BodyKind::Playlist},
        {"m3u8 type", "application/vnd.apple.mpegurl", "", "http://a.example/\n", true, BodyKind::Playlist},
        {"pls type", "audio/x-scpls", "", pls, true, BodyKind::Playlist},
        {"stream under a playlist type", "audio/x-mpegurl", "", binary(600), false, BodyKind::Audio},
        {"link list under an audio type", "audio/mpeg", "", "http://a.example:8000/live\n", true, BodyKind::Playlist},
        {"extended m3u under text/plain", "text/plain", "", "#EXTM3U\nhttp://a.example/\n", true, BodyKind::Playlist},
        {"pls with BOM under octet-stream", "application/octet-stream", "", "\xEF\xBB\xBF" + pls, true, BodyKind::Playlist},
        {"link list without type", "", "", "http://a.example/live\r\n", true, BodyKind::Playlist},
        {"relative list named .m3u", "text/plain", "http://h.example/list.m3u?x=1", "stream.mp3\n", true, BodyKind::Playlist},
        {"other text", "text/plain", "", "hello, this is not a stream\n", true, BodyKind::Unknown},
        {"text not yet decided", "text/plain", "", "hello", false, BodyKind::NeedMore},
        {"binary under octet-stream", "application/octet-stream", "", binary(600), false, BodyKind::Audio},
        {"ogg without type", "", "", ogg, false, BodyKind::Audio},
        {"empty complete body", "", "", "", true, BodyKind::Unknown},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(audio::classifyBody(r.type, r.url, r.head, r.complete), r.expected);
    }
}

}  // namespace
