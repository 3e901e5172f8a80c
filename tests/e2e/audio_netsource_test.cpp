// NetSource against the fixture's Icecast server: the headers of a real mount, clean MP3
// bytes without metadata in them, and a title change made through the admin interface.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "audio/bass.h"
#include "audio/net_source.h"
#include "fixture.h"

namespace {

using audio::MetaEvent;
using audio::NetSource;
using Clock = std::chrono::steady_clock;

std::string icecast() {
    return testsupport::icecastUrl();
}

// Length of the MPEG-1 Layer III frame whose header starts at pos, or 0 when none does.
size_t mp3FrameLength(const std::string& a, size_t pos) {
    if (pos + 4 > a.size()) return 0;
    auto b = [&](size_t i) { return static_cast<unsigned char>(a[pos + i]); };
    if (b(0) != 0xFF || (b(1) & 0xFE) != 0xFA) return 0;
    static const int kKbps[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                  112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRate[4] = {44100, 48000, 32000, 0};
    int kbps = kKbps[b(2) >> 4], rate = kRate[(b(2) >> 2) & 3];
    if (!kbps || !rate) return 0;
    return static_cast<size_t>(144 * kbps * 1000 / rate + ((b(2) >> 1) & 1));
}

TEST(NetSourceIcecast, Mp3MountHeadersAudioAndTitleChange) {
    REQUIRE_FIXTURE();
    const std::string title = "Tembrola e2e - title " + std::to_string(::time(nullptr));

    NetSource s;
    std::mutex m;
    std::vector<MetaEvent> meta;
    std::string headers;
    audio::NetConfig cfg;
    int code = s.open(
        icecast() + "/mp3", cfg, [&](const std::string& h) { headers = h; },
        [&](const MetaEvent& e) {
            std::lock_guard<std::mutex> l(m);
            meta.push_back(e);
        });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(headers.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << headers;
    EXPECT_NE(s.icyHeaders().find(std::string("icy-name:Test mp3\0", 18)), std::string::npos);
    EXPECT_NE(s.icyHeaders().find("icy-metaint:"), std::string::npos);
    EXPECT_EQ(s.contentType(), "audio/mpeg");
    EXPECT_TRUE(s.connected());
    EXPECT_GT(s.bufferSize(), 0u);

    ASSERT_TRUE(testsupport::setIcecastTitle("/mp3", title));

    // Read for at most 15 seconds, until the new title has come and 2 more seconds of audio.
    std::string audio;
    uint8_t buf[4096];
    const auto end = Clock::now() + std::chrono::seconds(15);
    uint64_t titleAt = 0;
    while (Clock::now() < end) {
        size_t n = s.read(buf, sizeof buf);
        ASSERT_GT(n, 0u) << "stream ended";
        audio.append(reinterpret_cast<char*>(buf), n);
        {
            std::lock_guard<std::mutex> l(m);
            for (const MetaEvent& e : meta)
                if (e.text.find("StreamTitle='" + title + "';") != std::string::npos && !titleAt)
                    titleAt = e.audioOffset;
        }
        if (titleAt && audio.size() > titleAt + 32000) break;
    }
    ASSERT_NE(titleAt, 0u) << "title change not seen";
    // From the first frame on, MP3 frames follow each other without a gap to the end: not
    // one byte of metadata (not even an empty block's length byte) is in the audio.
    EXPECT_EQ(audio.find("StreamTitle="), std::string::npos);
    size_t pos = 0;
    while (pos + 4 < audio.size() && mp3FrameLength(audio, pos) == 0) ++pos;
    ASSERT_LT(pos, 4096u) << "no MP3 frame at the start";
    size_t frames = 0;
    while (size_t len = mp3FrameLength(audio, pos)) {
        pos += len;
        ++frames;
    }
    EXPECT_GE(pos + 4, audio.size()) << "frame chain broken after " << frames << " frames";
    // Offsets of metadata blocks are multiples of icy-metaint (16000 on Icecast here).
    std::lock_guard<std::mutex> l(m);
    for (const MetaEvent& e : meta) EXPECT_EQ(e.audioOffset % 16000, 0u) << e.text;
}

TEST(NetSourceIcecast, MissingMountIsFileOpenError) {
    REQUIRE_FIXTURE();
    NetSource s;
    EXPECT_EQ(s.open(icecast() + "/no-such-mount", audio::NetConfig{}, nullptr, nullptr),
              BASS_ERROR_FILEOPEN);
}

}  // namespace
