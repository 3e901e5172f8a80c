// The engine's flat interface in this process, against the fixture's Icecast server, its
// PulseAudio test sink and a test server of our own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/bass.h"
#include "fixture.h"
#include "mini_http_server.h"
#include "test_paths.h"
#include "tone.h"
#include "tone_clip.h"
#include "wait.h"

using namespace std::chrono_literals;

namespace {

constexpr DWORD kFlags = BASS_STREAM_STATUS | BASS_STREAM_BLOCK | BASS_STREAM_AUTOFREE;

std::string icecast(const std::string& path) {
    return testsupport::icecastUrl(path);
}

std::vector<std::string> tagLines(const char* tags) {
    std::vector<std::string> lines;
    for (const char* p = tags; p && *p; p += std::strlen(p) + 1) lines.emplace_back(p);
    return lines;
}

class EngineApi : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_FIXTURE();
        ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
        BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 1);
        BASS_SetConfig(BASS_CONFIG_NET_PREBUF, 0);
    }
    void TearDown() override { BASS_Free(); }

    // The player's way in: FLAC first, then generic.
    HSTREAM open(const std::string& url, std::string* kind = nullptr) {
        HSTREAM h = BASS_FLAC_StreamCreateURL(url.c_str(), 0, kFlags, nullptr, nullptr);
        if (kind) *kind = h ? "flac" : "mp3";
        if (!h) h = BASS_StreamCreateURL(url.c_str(), 0, kFlags, nullptr, nullptr);
        return h;
    }
};

TEST_F(EngineApi, NonFlacStationCostsOneConnectionAndFlacOpensThroughTheFlacCall) {
    const std::string mp3 = tone::encodedClip(440, 2.0, "-c:a libmp3lame -b:a 128k -f mp3");
    const std::string flac = tone::encodedClip(770, 2.0, "-c:a flac -f ogg");
    ASSERT_FALSE(mp3.empty());
    ASSERT_FALSE(flac.empty());
    testsupport::MiniHttpServer server;
    server.route("/mp3",
                 testsupport::Script::reply("HTTP/1.0 200 OK", {"Content-Type: audio/mpeg"}, mp3));
    server.route("/flac", testsupport::Script::reply("HTTP/1.0 200 OK",
                                                     {"Content-Type: application/ogg"}, flac));

    EXPECT_EQ(0u,
              BASS_FLAC_StreamCreateURL(server.url("/mp3").c_str(), 0, kFlags, nullptr, nullptr));
    EXPECT_EQ(BASS_ERROR_FILEFORM, BASS_ErrorGetCode());
    const HSTREAM h = BASS_StreamCreateURL(server.url("/mp3").c_str(), 0, kFlags, nullptr, nullptr);
    EXPECT_NE(0u, h) << BASS_ErrorGetCode();
    EXPECT_EQ(1u, server.requests().size());

    std::string kind;
    const HSTREAM f = open(server.url("/flac"), &kind);
    EXPECT_NE(0u, f);
    EXPECT_EQ("flac", kind);
    EXPECT_EQ(2u, server.requests().size());
    BASS_CHANNELINFO info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(f, &info));
    EXPECT_EQ(44100u, info.freq);
    EXPECT_EQ(2u, info.chans);
    EXPECT_EQ(16u, info.origres);
}

TEST_F(EngineApi, PositionsTagsAndInfoOfAnIcecastStream) {
    std::string kind;
    const HSTREAM h = open(icecast("/mp3"), &kind);
    ASSERT_NE(0u, h) << BASS_ErrorGetCode();
    EXPECT_EQ("mp3", kind);
    const QWORD end = BASS_StreamGetFilePosition(h, BASS_FILEPOS_END);
    EXPECT_NEAR(128.0, double(end) / 625.0, 4.0);
    const QWORD buf = BASS_StreamGetFilePosition(h, BASS_FILEPOS_BUFFER);
    EXPECT_LE(buf, end);
    EXPECT_EQ(1u, BASS_StreamGetFilePosition(h, BASS_FILEPOS_CONNECTED));

    BASS_CHANNELINFO info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(h, &info));
    EXPECT_EQ(44100u, info.freq);
    EXPECT_EQ(2u, info.chans);
    EXPECT_EQ(0u, info.origres);

    const char* http = BASS_ChannelGetTags(h, BASS_TAG_HTTP);
    ASSERT_NE(nullptr, http);
    const auto lines = tagLines(http);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(0u, lines[0].rfind("HTTP/1.0 200", 0)) << lines[0];
    const auto icy = tagLines(BASS_ChannelGetTags(h, BASS_TAG_ICY));
    EXPECT_NE(icy.end(), std::find(icy.begin(), icy.end(), "icy-name:Test mp3"));

    ASSERT_TRUE(BASS_ChannelPlay(h, 0));
    EXPECT_TRUE(testsupport::spinUntil(
        [&] { return BASS_ChannelIsActive(h) == DWORD(BASS_ACTIVE_PLAYING); }, 10000));
    for (int i = 0; i < 10; ++i) {
        EXPECT_LE(BASS_StreamGetFilePosition(h, BASS_FILEPOS_BUFFER),
                  BASS_StreamGetFilePosition(h, BASS_FILEPOS_END));
        std::this_thread::sleep_for(50ms);
    }
    const char* meta = nullptr;
    EXPECT_TRUE(testsupport::spinUntil(
        [&] { return (meta = BASS_ChannelGetTags(h, BASS_TAG_META)) != nullptr; }, 10000));
    ASSERT_NE(nullptr, meta);
    EXPECT_NE(nullptr, std::strstr(meta, "StreamTitle="));

    // Spectrum of what is heard: the 440 Hz tone, lowest frequency first.
    std::vector<float> fft(8192, -1.0f);
    // The transform reads what is heard: wait until a full transform's worth has played.
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
            return BASS_ChannelGetData(h, fft.data(), BASS_DATA_FFT8192) != DWORD(-1) &&
                   *std::max_element(fft.begin(), fft.begin() + 4096) > 0.01f;
        },
        10000));
    for (DWORD kind : {DWORD(BASS_DATA_FFT8192), DWORD(BASS_DATA_FFT1024)}) {
        const size_t n = kind == DWORD(BASS_DATA_FFT8192) ? 8192 : 1024;
        ASSERT_EQ(DWORD(n / 2 * sizeof(float)), BASS_ChannelGetData(h, fft.data(), kind));
        const size_t peak =
            size_t(std::max_element(fft.begin(), fft.begin() + long(n / 2)) - fft.begin());
        EXPECT_NEAR(440.0 * double(n) / 44100.0, double(peak), 1.0) << n;
    }

    ASSERT_TRUE(BASS_StreamFree(h));
    EXPECT_EQ(QWORD(-1), BASS_StreamGetFilePosition(h, BASS_FILEPOS_END));
    EXPECT_EQ(BASS_ERROR_HANDLE, BASS_ErrorGetCode());
    EXPECT_EQ(DWORD(BASS_ACTIVE_STOPPED), BASS_ChannelIsActive(h));
    std::vector<float> untouched(512, 7.0f);
    EXPECT_EQ(DWORD(-1), BASS_ChannelGetData(h, untouched.data(), BASS_DATA_FFT1024));
    EXPECT_EQ(7.0f, untouched[0]);
    EXPECT_FALSE(BASS_StreamFree(h));
    EXPECT_FALSE(BASS_StreamFree(0));
}

TEST_F(EngineApi, VolumeAttributeSetsAndSlidesTheLevelHeard) {
    const HSTREAM h = open(icecast("/ogg"));
    ASSERT_NE(0u, h);
    ASSERT_TRUE(BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 0.0f));
    ASSERT_TRUE(BASS_ChannelPlay(h, 0));
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return BASS_ChannelIsActive(h) == DWORD(BASS_ACTIVE_PLAYING); }, 10000));
    EXPECT_LT(tone::monitorLevel(1.0), 30.0);

    // The slide runs on the clock: compare the level with the time that has passed.
    const testsupport::Stopwatch clock;
    ASSERT_TRUE(BASS_ChannelSlideAttribute(h, BASS_ATTRIB_VOL, 1.0f, 1000));
    std::this_thread::sleep_for(400ms);
    const long long before = clock.ms();
    float mid = -1;
    ASSERT_TRUE(BASS_ChannelGetAttribute(h, BASS_ATTRIB_VOL, &mid));
    const long long after = clock.ms();
    EXPECT_GE(mid, std::min(1.0, double(before) / 1000.0) - 0.05) << before << " ms";
    EXPECT_LE(mid, std::min(1.0, double(after) / 1000.0) + 0.05) << after << " ms";
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
            float v = 0;
            return BASS_ChannelGetAttribute(h, BASS_ATTRIB_VOL, &v) && v == 1.0f;
        },
        5000));
    EXPECT_GE(clock.ms(), 1000);
    EXPECT_TRUE(testsupport::spinUntil([] { return tone::monitorLevel(0.2) > 1000.0; }, 5000));
    const auto loud = tone::recordMonitor(1.0);
    ASSERT_TRUE(tone::recordedFully(loud, 1.0));
    EXPECT_GT(tone::rms(loud), 1000.0);
    EXPECT_NEAR(660.0, tone::dominantFrequency(loud), 13.0);
}

// A slide given before the first sound is heard over its whole length from the first frame on,
// although the start fills the output with several hundred milliseconds of Icecast's burst at
// once: the station fades in from its first sample instead of after a silent stretch. What is
// heard is read from the spectrum, which follows the output's play position.
TEST_F(EngineApi, ASlideGivenBeforeTheStartIsHeardFromTheFirstFrame) {
    const HSTREAM h = open(icecast("/mp3"));
    ASSERT_NE(0u, h) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 0.0f));
    ASSERT_TRUE(BASS_ChannelSlideAttribute(h, BASS_ATTRIB_VOL, 1.0f, 300));
    ASSERT_TRUE(BASS_ChannelPlay(h, 0));
    // The loudest band of the last 512 frames heard, every 5 ms for a second and a half.
    const testsupport::Stopwatch clock;
    std::vector<std::pair<long long, float>> heard;
    std::vector<float> bands(256);
    while (clock.ms() < 1500) {
        float loudest = 0;
        if (BASS_ChannelGetData(h, bands.data(), BASS_DATA_FFT512) != DWORD(-1))
            loudest = *std::max_element(bands.begin(), bands.end());
        heard.emplace_back(clock.ms(), loudest);
        std::this_thread::sleep_for(5ms);
    }
    float full = 0;
    for (const auto& [ms, level] : heard)
        if (ms >= 1200) full = std::max(full, level);
    ASSERT_GT(full, 0.0f);
    auto firstAbove = [&](float level) {
        for (const auto& [ms, l] : heard)
            if (l > level) return ms;
        return -1LL;
    };
    const long long first = firstAbove(full * 0.003f);
    const long long half = firstAbove(full * 0.5f);
    ASSERT_GE(first, 0);
    // A linear ramp over 300 ms passes half its height after about 150 ms.
    EXPECT_LT(half - first, 250) << "the first sound at " << first << " ms, half the level at " << half;
    EXPECT_GT(half - first, 50) << "the first sound at " << first << " ms, half the level at " << half;
}

// Each mount opens as its own format (the container type the engine reports, with the values
// the engine's interface documents) and carries its own tone.
TEST_F(EngineApi, EveryMountOpensAsItsFormatWithItsTone) {
    const struct {
        const char* mount;
        DWORD ctype;
        double hz;
    } cases[] = {{"/mp3", 0x10005, 440},
                 {"/aac", 0x10b00, 550},
                 {"/ogg", 0x10002, 660},
                 {"/opus", 0x10002, 880},
                 {"/flac", 0x10901, 770}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mount);
        const HSTREAM h = open(icecast(c.mount));
        ASSERT_NE(0u, h) << BASS_ErrorGetCode();
        BASS_CHANNELINFO info{};
        ASSERT_TRUE(BASS_ChannelGetInfo(h, &info));
        EXPECT_EQ(c.ctype, info.ctype) << std::hex << info.ctype;
        EXPECT_EQ(2u, info.chans);
        ASSERT_TRUE(BASS_ChannelPlay(h, 0));
        // The strongest bin of the transform of what is heard lies at the tone.
        std::vector<float> fft(4096);
        size_t peak = 0;
        EXPECT_TRUE(testsupport::spinUntil(
            [&] {
                if (BASS_ChannelGetData(h, fft.data(), BASS_DATA_FFT8192) == DWORD(-1))
                    return false;
                peak = size_t(std::max_element(fft.begin(), fft.end()) - fft.begin());
                return fft[peak] > 0.01f;
            },
            10000));
        EXPECT_NEAR(c.hz * 8192.0 / double(info.freq), double(peak), 1.0) << info.freq << " Hz";
        BASS_StreamFree(h);
    }
}

TEST_F(EngineApi, MasterLevelOfTheDefaultSink) {
    const float before = BASS_GetVolume();
    ASSERT_GE(before, 0.0f);
    ASSERT_TRUE(BASS_SetVolume(0.25f));
    EXPECT_NEAR(0.25f, BASS_GetVolume(), 0.01f);
    ASSERT_TRUE(BASS_SetVolume(before));
    EXPECT_NEAR(before, BASS_GetVolume(), 0.01f);
    EXPECT_FALSE(BASS_SetVolume(1.5f));
    EXPECT_EQ(BASS_ERROR_ILLPARAM, BASS_ErrorGetCode());
}

TEST_F(EngineApi, FreeingTheEngineAbortsAConnectionThatIsStillBeingMade) {
    testsupport::MiniHttpServer server;
    testsupport::Script silent;
    silent.hold(10000);  // accepts, never answers
    server.route("/silent", silent);
    std::atomic<HSTREAM> result{1};
    std::atomic<int> error{0};
    std::thread worker([&] {
        result = open(server.url("/silent"));
        error = BASS_ErrorGetCode();
    });
    EXPECT_TRUE(testsupport::spinUntil([&] { return server.requests().size() == 1; }, 5000))
        << "the connection never reached the server";
    const auto freed = std::chrono::steady_clock::now();
    EXPECT_TRUE(BASS_Free());
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - freed, 3s);
    EXPECT_EQ(0u, result.load());
    EXPECT_NE(0, error.load());
    // Error codes belong to the thread that failed.
    EXPECT_EQ(BASS_OK, BASS_ErrorGetCode());
    // And the engine starts again.
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    const HSTREAM h = open(icecast("/mp3"));
    EXPECT_NE(0u, h);
}

TEST_F(EngineApi, MetaSyncRunsOnAnEngineThreadWhenTheTitleChanges) {
    const HSTREAM h = open(icecast("/aac"));
    ASSERT_NE(0u, h);
    struct Seen {
        std::atomic<int> calls{0};
        std::atomic<bool> otherThread{false};
        std::thread::id caller;
    } seen;
    seen.caller = std::this_thread::get_id();
    const HSYNC s = BASS_ChannelSetSync(
        h, BASS_SYNC_META, 0,
        [](HSYNC, DWORD, DWORD, void* user) {
            auto* seen = static_cast<Seen*>(user);
            seen->otherThread = std::this_thread::get_id() != seen->caller;
            ++seen->calls;
        },
        &seen);
    ASSERT_NE(0u, s);
    ASSERT_TRUE(BASS_ChannelPlay(h, 0));
    const std::string title = "Sync" + std::to_string(getpid());
    ASSERT_TRUE(testsupport::setIcecastTitle("/aac", title));
    auto heard = [&] {
        const char* meta = BASS_ChannelGetTags(h, BASS_TAG_META);
        return meta && std::strstr(meta, title.c_str());
    };
    EXPECT_TRUE(testsupport::spinUntil(heard, 20000));
    EXPECT_TRUE(testsupport::spinUntil([&] { return seen.calls.load() > 0; }, 2000));
    EXPECT_TRUE(seen.otherThread.load());
    BASS_StreamFree(h);
}

// The status callback of an opening call gets the headers as a tag block, line by line and
// ended by an empty line, the same lines as the HTTP tags of the stream.
TEST_F(EngineApi, StatusCallbackGetsTheHeadersAsATagBlock) {
    const std::string mp3 = tone::encodedClip(440, 1.0, "-c:a libmp3lame -b:a 128k -f mp3");
    ASSERT_FALSE(mp3.empty());
    testsupport::MiniHttpServer server;
    server.route("/mp3",
                 testsupport::Script::reply("HTTP/1.0 200 OK",
                                            {"Content-Type: audio/mpeg", "icy-name: Block"}, mp3));
    std::vector<std::string> got;
    int calls = 0;
    auto status = [](const void* buffer, DWORD length, void* user) {
        if (!buffer || length != 0) return;
        auto* seen = static_cast<std::pair<std::vector<std::string>*, int*>*>(user);
        *seen->first = tagLines(static_cast<const char*>(buffer));
        ++*seen->second;
    };
    std::pair<std::vector<std::string>*, int*> seen{&got, &calls};
    const HSTREAM h = BASS_StreamCreateURL(server.url("/mp3").c_str(), 0, kFlags, status, &seen);
    ASSERT_NE(0u, h) << BASS_ErrorGetCode();
    EXPECT_EQ(1, calls);
    const std::vector<std::string> expected = {"HTTP/1.0 200 OK", "Content-Type: audio/mpeg",
                                               "icy-name: Block"};
    EXPECT_EQ(expected, got);
    EXPECT_EQ(tagLines(BASS_ChannelGetTags(h, BASS_TAG_HTTP)), got);
    BASS_StreamFree(h);
}

// Bytes that begin like no supported container are refused (41) before any demuxer sees
// them: a concat list naming a local FIFO and a DASH manifest naming another local server,
// served as an unknown audio type, plain and with metadata after every byte. The FIFO never
// gets a reader and the other server never gets a connection.
TEST_F(EngineApi, BodiesOfUnknownFormatOpenNothingElse) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("tembrola-hostile-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path fifo = dir / "probe.fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // Relative names in the list are taken from the working folder.
    const fs::path oldCwd = fs::current_path();
    fs::current_path(dir);

    testsupport::MiniHttpServer other;
    other.route("/",
                testsupport::Script::reply("HTTP/1.0 200 OK", {"Content-Type: audio/mpeg"}, "x"));
    testsupport::MiniHttpServer server;
    std::string concat = "ffconcat version 1.0\nfile 'probe.fifo'\n";
    const std::string dash =
        "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
        "mediaPresentationDuration=\"PT10S\" minBufferTime=\"PT1S\" "
        "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\"><Period><AdaptationSet "
        "mimeType=\"audio/mp4\"><Representation id=\"a\" bandwidth=\"128000\"><BaseURL>" +
        other.url("/seg.mp4") + "</BaseURL></Representation></AdaptationSet></Period></MPD>\n";
    auto everyByte = [](const std::string& text) {
        std::string body;
        for (char c : text) body += std::string(1, c) + std::string(1, '\0');
        return body;
    };
    for (int i = 0; i < 20; ++i) concat += "# padding so the first bytes are all text\n";
    const std::vector<std::string> plain = {"Content-Type: audio/x-test"};
    const std::vector<std::string> icy1 = {"Content-Type: audio/x-test", "icy-metaint: 1"};
    server.route("/concat", testsupport::Script::reply("HTTP/1.0 200 OK", plain, concat));
    server.route("/concat-icy", testsupport::Script::reply("ICY 200 OK", icy1, everyByte(concat)));
    server.route("/dash", testsupport::Script::reply("HTTP/1.0 200 OK", plain, dash));
    server.route("/dash-icy", testsupport::Script::reply("ICY 200 OK", icy1, everyByte(dash)));

    for (const char* path : {"/concat", "/concat-icy", "/dash", "/dash-icy"}) {
        SCOPED_TRACE(path);
        std::atomic<bool> done{false};
        std::atomic<HSTREAM> h{0};
        std::atomic<int> error{0};
        std::thread opener([&] {
            h = open(server.url(path));
            error = BASS_ErrorGetCode();
            done = true;
        });
        // A reader on the FIFO shows as a writer that can open it without blocking; opening
        // it also lets a reader that got there go on.
        bool fifoOpened = false;
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done && std::chrono::steady_clock::now() < until) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                fifoOpened = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(5ms);
        }
        const bool hung = !done;
        if (hung) BASS_Free();  // releases an open that hangs
        opener.join();
        EXPECT_FALSE(fifoOpened);
        EXPECT_EQ(0u, h.load());
        EXPECT_EQ(BASS_ERROR_FILEFORM, error.load());
        if (hung) {
            ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        }
    }
    EXPECT_TRUE(other.requests().empty());
    fs::current_path(oldCwd);
    fs::remove_all(dir);
}

}  // namespace

// ---- Connections opened ahead of the creation calls ---------------------------------------

namespace {

// Headers and a clip, then the connection stays open (a live station).
testsupport::Script liveStation(const std::string& type, const std::string& body, int delayMs) {
    testsupport::Script s;
    if (delayMs > 0) s.pause(delayMs);
    s.send("HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\nicy-name: Early\r\n\r\n" + body);
    s.hold(10000);
    return s;
}

// The same, and then a little more of the clip every quarter second, so that the client has
// no reason of its own to give up on it (a stalled stream is closed after the timeout).
testsupport::Script tricklingStation(const std::string& body) {
    testsupport::Script s;
    s.send("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + body);
    for (size_t i = 0; i < 40; ++i)
        s.pause(250).send(body.substr((i * 1024) % (body.size() - 1024), 1024));
    return s;
}

int statusCalls = 0;
void countStatus(const void* buffer, DWORD length, void*) {
    if (buffer && length == 0 && tagLines(static_cast<const char*>(buffer)).size() == 3)
        ++statusCalls;
}

}  // namespace

// An early open is taken over by the player's two calls: one request reaches the server,
// the status callback still gets the headers, and the stream plays. Also when the early
// open ran before the engine was initialised, and when it is still under way.
TEST_F(EngineApi, EarlyConnectionIsTakenOverByTheCreationCalls) {
    const std::string mp3 = tone::encodedClip(440, 2.0, "-c:a libmp3lame -b:a 128k -f mp3");
    const std::string flac = tone::encodedClip(770, 2.0, "-c:a flac -f ogg");
    ASSERT_FALSE(mp3.empty());
    ASSERT_FALSE(flac.empty());
    struct Case {
        const char* name;
        bool flac;
        int serverDelayMs;
        bool beforeInit;
    } cases[] = {
        {"mp3, open already", false, 0, false},     {"flac, open already", true, 0, false},
        {"mp3, before the engine", false, 0, true}, {"mp3, still opening", false, 600, false},
        {"flac, still opening", true, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::MiniHttpServer server;
        server.route("/live", liveStation(c.flac ? "application/ogg" : "audio/mpeg",
                                          c.flac ? flac : mp3, c.serverDelayMs));
        const std::string url = server.url("/live");
        if (c.beforeInit) BASS_Free();
        ASSERT_TRUE(tembrolaOpenEarly(url.c_str(), 10000));
        if (c.beforeInit) {
            ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        }
        if (c.serverDelayMs == 0) {
            ASSERT_TRUE(
                testsupport::spinUntil([&] { return server.requests().size() == 1; }, 5000));
        }
        statusCalls = 0;
        HSTREAM h = BASS_FLAC_StreamCreateURL(url.c_str(), 0, kFlags, countStatus, nullptr);
        EXPECT_EQ(c.flac, h != 0) << BASS_ErrorGetCode();
        if (!h) h = BASS_StreamCreateURL(url.c_str(), 0, kFlags, countStatus, nullptr);
        ASSERT_NE(0u, h) << BASS_ErrorGetCode();
        EXPECT_EQ(c.flac ? 1 : 2, statusCalls);
        EXPECT_EQ(1u, server.requests().size());
        ASSERT_TRUE(BASS_ChannelPlay(h, 0));
        EXPECT_TRUE(testsupport::spinUntil(
            [&] { return BASS_StreamGetFilePosition(h, BASS_FILEPOS_CURRENT) > 4096; }, 5000));
        BASS_StreamFree(h);
    }
}

// An early open that does not fit the call (another URL, other network settings) is
// closed and the call connects afresh; one nobody takes is closed once its time is up, and
// BASS_Free closes one whether it is still being made or already open.
TEST_F(EngineApi, EarlyConnectionThatIsNotTakenIsClosed) {
    const std::string mp3 = tone::encodedClip(440, 2.0, "-c:a libmp3lame -b:a 128k -f mp3");
    ASSERT_FALSE(mp3.empty());
    enum class Then { OtherUrl, OtherProxy, NobodyTakesIt, FreeWhileOpening, FreeWhenOpen };
    struct Case {
        const char* name;
        Then then;
    } cases[] = {
        {"another URL", Then::OtherUrl},
        {"another proxy", Then::OtherProxy},
        {"nobody takes it", Then::NobodyTakesIt},
        {"engine freed while it opens", Then::FreeWhileOpening},
        {"engine freed when it is open", Then::FreeWhenOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::MiniHttpServer server;
        const std::string url = server.url("/live");
        server.route("/live", tricklingStation(mp3));
        server.route("/other", tricklingStation(mp3));
        server.route(url, tricklingStation(mp3));  // through the proxy
        testsupport::Script silent;
        silent.hold(10000);
        server.route("/silent", silent);
        const bool opening = c.then == Then::FreeWhileOpening;
        const std::string early = opening ? server.url("/silent") : url;
        const DWORD keepMs = c.then == Then::NobodyTakesIt ? 200 : 10000;
        ASSERT_TRUE(tembrolaOpenEarly(early.c_str(), keepMs));
        ASSERT_TRUE(testsupport::spinUntil([&] { return server.requests().size() == 1; }, 5000));
        HSTREAM h = 0;
        switch (c.then) {
            case Then::OtherUrl:
                h = open(server.url("/other"));
                break;
            case Then::OtherProxy: {
                const std::string proxy = "127.0.0.1:" + std::to_string(server.port());
                BASS_SetConfigPtr(BASS_CONFIG_NET_PROXY, proxy.c_str());
                h = open(url);
                BASS_SetConfigPtr(BASS_CONFIG_NET_PROXY, nullptr);
                break;
            }
            case Then::NobodyTakesIt:
                break;
            case Then::FreeWhileOpening:
            case Then::FreeWhenOpen: {
                const auto freed = std::chrono::steady_clock::now();
                EXPECT_TRUE(BASS_Free());
                EXPECT_LT(std::chrono::steady_clock::now() - freed, 3s);
                ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
                // Nothing is left to take over: the same URL connects afresh.
                h = open(early == url ? url : server.url("/other"));
                break;
            }
        }
        EXPECT_TRUE(testsupport::spinUntil([&] { return server.clientsGone() == 1; }, 5000))
            << "the early connection stayed open";
        if (c.then != Then::NobodyTakesIt) {
            EXPECT_NE(0u, h) << BASS_ErrorGetCode();
            EXPECT_EQ(2u, server.requests().size());
        }
        if (h) BASS_StreamFree(h);
    }
}
