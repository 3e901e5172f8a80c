// A station that floods the player with metadata: a new title after every 16 audio bytes.
// The engine keeps a bounded number of texts, tells its callback of changes at the pace the
// sound is played rather than once per block, and the metadata text it hands out stays
// valid for its reader while titles change and the stream is freed on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/bass.h"
#include "mini_http_server.h"
#include "test_paths.h"
#include "tone_clip.h"

using namespace std::chrono_literals;

namespace {

constexpr DWORD kFlags = BASS_STREAM_STATUS | BASS_STREAM_BLOCK | BASS_STREAM_AUTOFREE;

std::string title(int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "StreamTitle='Flood title number %06d';", n);
    return buf;
}

// The clip with a metadata block after every `metaint` bytes, each with a new title.
std::string flooded(const std::string& audio, size_t metaint, int& titles) {
    std::string body;
    titles = 0;
    for (size_t at = 0; at < audio.size(); at += metaint) {
        body.append(audio, at, metaint);
        const std::string text = title(titles++);
        const size_t units = (text.size() + 15) / 16;
        body.push_back(char(units));
        body += text;
        body.append(units * 16 - text.size(), '\0');
    }
    return body;
}

int titleNumber(const std::string& meta) {
    const char* p = std::strstr(meta.c_str(), "number ");
    return p ? std::atoi(p + 7) : -1;
}

class EngineMetaFlood : public ::testing::Test {
protected:
    void SetUp() override {
        if (testpaths::env("PULSE_SERVER").empty()) GTEST_SKIP() << "no fixture";
        ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    }
    void TearDown() override { BASS_Free(); }
};

TEST_F(EngineMetaFlood, TitlesAfterEverySixteenBytesStayBoundedAndReadable) {
    const std::string clip = tone::encodedClip(440, 12.0, "-c:a libmp3lame -b:a 128k -f mp3");
    ASSERT_FALSE(clip.empty());
    int titles = 0;
    testsupport::MiniHttpServer server;
    server.route("/flood",
                 testsupport::Script::reply(
                     "ICY 200 OK", {"Content-Type: audio/mpeg", "icy-br: 128", "icy-metaint: 16"},
                     flooded(clip, 16, titles)));
    const HSTREAM h =
        BASS_StreamCreateURL(server.url("/flood").c_str(), 0, kFlags, nullptr, nullptr);
    ASSERT_NE(0u, h) << BASS_ErrorGetCode();

    std::atomic<int> syncCalls{0};
    ASSERT_NE(0u, BASS_ChannelSetSync(
                      h, BASS_SYNC_META, 0,
                      [](HSYNC, DWORD channel, DWORD, void* user) {
                          // What a player does in its callback: read the text now heard.
                          const char* meta = BASS_ChannelGetTags(channel, BASS_TAG_META);
                          if (meta) {
                              EXPECT_NE(nullptr, std::strstr(meta, "StreamTitle='Flood"));
                          }
                          ++*static_cast<std::atomic<int>*>(user);
                      },
                      &syncCalls));

    // The text this thread was handed stays as it was until this thread asks again, however
    // many titles pass meanwhile.
    const char* first = BASS_ChannelGetTags(h, BASS_TAG_META);
    ASSERT_NE(nullptr, first);
    const std::string firstCopy = first;

    // Readers on other threads all along, through the release of the stream.
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&, r] {
            while (!stop) {
                if (r == 0) {
                    if (const char* m = BASS_ChannelGetTags(h, BASS_TAG_META)) {
                        EXPECT_EQ('S', m[0]) << m;
                    }
                    if (const char* icy = BASS_ChannelGetTags(h, BASS_TAG_ICY)) {
                        EXPECT_EQ(0, std::strncmp(icy, "icy-", 4));
                    }
                } else if (const std::optional<std::string> m =
                               tembrolaChannelTags(h, BASS_TAG_META)) {
                    EXPECT_EQ(0u, m->rfind("StreamTitle='Flood", 0)) << *m;
                }
                ++reads;
            }
        });
    }

    ASSERT_TRUE(BASS_ChannelPlay(h, 0));
    const auto start = std::chrono::steady_clock::now();
    auto heard = [&] {
        const std::optional<std::string> m = tembrolaChannelTags(h, BASS_TAG_META);
        return m ? titleNumber(*m) : -1;
    };
    // About 1000 titles go by every second of sound.
    while (heard() < 3000 && std::chrono::steady_clock::now() - start < 20s)
        std::this_thread::sleep_for(50ms);
    const auto played = std::chrono::steady_clock::now() - start;
    const int reached = heard();
    EXPECT_GE(reached, 3000);
    EXPECT_EQ(firstCopy, std::string(first));

    // The callback follows the sound (a few tens of calls a second), not every block.
    std::this_thread::sleep_for(200ms);
    const double seconds = std::chrono::duration<double>(played).count() + 0.2;
    EXPECT_LT(syncCalls.load(), int(60 * seconds) + 20) << reached << " titles heard";
    EXPECT_GT(syncCalls.load(), 0);

    EXPECT_TRUE(BASS_StreamFree(h));
    std::this_thread::sleep_for(100ms);
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_GT(reads.load(), 100);
    EXPECT_EQ(nullptr, BASS_ChannelGetTags(h, BASS_TAG_META));
    EXPECT_EQ(BASS_ERROR_HANDLE, BASS_ErrorGetCode());
}

}  // namespace
