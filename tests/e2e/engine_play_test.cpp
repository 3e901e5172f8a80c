// The command-line player against the fixture's Icecast server and a test server of our own:
// each mount sounds with its own tone on the test sink, titles arrive in order as they are
// heard, unopenable stations give their error codes, and a stream that closes or stalls ends
// the program with status 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "child_process.h"
#include "fixture.h"
#include "icy.h"
#include "mini_http_server.h"
#include "test_paths.h"
#include "tone.h"
#include "tone_clip.h"
#include "wait.h"

using namespace std::chrono_literals;
using testsupport::ChildProcess;

namespace {

std::string icecast(const std::string& path) {
    return testsupport::icecastUrl(path);
}

struct MountCase {
    const char* mount;
    double hz;
    // What the program says it opened: "flac" when the FLAC call took the stream, "mp3"
    // when the generic call did, whatever the format (the engine test checks the formats).
    const char* openedBy;
};

class EngineMounts : public ::testing::TestWithParam<MountCase> {};

TEST_P(EngineMounts, PlaysTheMountsToneOnTheSink) {
    REQUIRE_FIXTURE();
    const MountCase c = GetParam();
    ChildProcess p({testpaths::playBinary(), icecast(c.mount)});
    ASSERT_TRUE(p.waitFor("playing", 15s)) << p.output();
    EXPECT_NE(std::string::npos, p.output().find(std::string("opened: ") + c.openedBy + " "))
        << p.output();
    EXPECT_NE(std::string::npos, p.output().find(std::string("icy-name: Test ") + (c.mount + 1)))
        << p.output();
    // The output's latency: wait until the sink plays something.
    ASSERT_TRUE(testsupport::spinUntil([] { return tone::monitorLevel(0.2) > 500; }, 10000))
        << "nothing heard on the sink";
    const auto rec = tone::recordMonitor(2.0);
    ASSERT_TRUE(tone::recordedFully(rec, 2.0));
    EXPECT_NEAR(c.hz, tone::dominantFrequency(rec), c.hz * 0.02);
    EXPECT_GT(tone::rms(rec), 500.0);
    EXPECT_EQ(0, p.stop()) << p.output();
}

INSTANTIATE_TEST_SUITE_P(Icecast, EngineMounts,
                         ::testing::Values(MountCase{"/mp3", 440, "mp3"},
                                           MountCase{"/aac", 550, "mp3"},
                                           MountCase{"/ogg", 660, "mp3"},
                                           MountCase{"/opus", 880, "mp3"},
                                           MountCase{"/flac", 770, "flac"}),
                         [](const auto& info) { return std::string(info.param.mount + 1); });

TEST(EnginePlayer, TitlesArriveInOrderWhenTheirAudioIsHeard) {
    REQUIRE_FIXTURE();
    // Titles of this run only: the mount keeps the last title of earlier runs.
    const std::string id = std::to_string(getpid());
    ChildProcess p({testpaths::playBinary(), icecast("/mp3")});
    ASSERT_TRUE(p.waitFor("playing", 15s)) << p.output();
    const struct {
        std::string song;
        std::string shown;
    } titles[] = {{"Erster Titel " + id, "title: Erster Titel " + id},
                  {"Второй " + id, "title: Второй " + id}};
    for (const auto& t : titles) {
        const auto set = std::chrono::steady_clock::now();
        ASSERT_TRUE(testsupport::setIcecastTitle("/mp3", t.song));
        ASSERT_TRUE(p.waitFor(t.shown, 20s)) << p.output();
        // The buffer holds seconds of audio: the title comes with the audio after it, not
        // when its bytes arrive.
        EXPECT_GT(std::chrono::steady_clock::now() - set, 1500ms);
    }
    const std::string out = p.output();
    EXPECT_LT(out.find(titles[0].shown), out.find(titles[1].shown));
    EXPECT_EQ(0, p.stop()) << p.output();
}

struct ErrorCase {
    const char* name;
    std::string url;
    const char* line;
};

TEST(EnginePlayer, UnopenableStationsGiveTheirErrorCodes) {
    REQUIRE_FIXTURE();
    const ErrorCase cases[] = {
        {"dead port", "http://127.0.0.1:1/stream", "error: 2"},
        {"404", icecast("/no-such-mount"), "error: 2"},
        {"HTML page", icecast("/status.xsl"), "error: 41"},
    };
    for (const auto& c : cases) {
        ChildProcess p({testpaths::playBinary(), c.url});
        EXPECT_EQ(2, p.wait(20s)) << c.name << ": " << p.output();
        EXPECT_NE(std::string::npos, p.output().find(c.line)) << c.name << ": " << p.output();
        EXPECT_EQ(std::string::npos, p.output().find("playing")) << c.name;
    }
}

TEST(EnginePlayer, StreamThatClosesOrStallsEndsTheProgram) {
    REQUIRE_FIXTURE();
    const std::string clip = tone::encodedClip(440, 3.0, "-c:a libmp3lame -b:a 128k -f mp3");
    ASSERT_FALSE(clip.empty());
    const std::vector<std::string> headers = {"Content-Type: audio/mpeg", "icy-name: Kurz",
                                              "icy-br: 128"};
    testsupport::MiniHttpServer server;
    server.route("/closes", testsupport::Script::reply("ICY 200 OK", headers, clip));
    auto stalls = testsupport::Script::reply("HTTP/1.0 200 OK", headers, clip);
    stalls.hold(14000);
    server.route("/stalls", stalls);

    for (const char* path : {"/closes", "/stalls"}) {
        ChildProcess p({testpaths::playBinary(), "--preload", "10", server.url(path)});
        ASSERT_TRUE(p.waitFor("playing", 10s)) << path << ": " << p.output();
        EXPECT_EQ(0, p.wait(13s)) << path << ": " << p.output();
        EXPECT_NE(std::string::npos, p.output().find("ended")) << path << ": " << p.output();
        EXPECT_NE(std::string::npos, p.output().find("icy-name: Kurz")) << path;
    }
}

// ICY metadata in the stream body: a block of `meta` after every `metaint` bytes of audio.
std::string withIcyMetadata(const std::string& audio, size_t metaint, const std::string& meta) {
    std::string block = meta;
    block.resize((block.size() + 15) / 16 * 16, '\0');
    std::string out;
    for (size_t at = 0; at < audio.size(); at += metaint) {
        out += audio.substr(at, metaint);
        if (at + metaint <= audio.size()) out += char(block.size() / 16) + block;
    }
    return out;
}

// A ';' inside the title is part of it: only "';" closes the value.
TEST(EnginePlayer, TitleWithASemicolonIsPrintedWhole) {
    if (testpaths::env("PULSE_SERVER").empty()) GTEST_SKIP() << "no fixture";
    const std::string clip = tone::encodedClip(440, 2.0, "-c:a libmp3lame -b:a 128k -f mp3");
    ASSERT_FALSE(clip.empty());
    testsupport::MiniHttpServer server;
    server.route("/meta", testsupport::Script::reply(
                              "ICY 200 OK", {"Content-Type: audio/mpeg", "icy-metaint: 8000"},
                              withIcyMetadata(clip, 8000, "StreamTitle='Rock; Pop';")));
    ChildProcess p({testpaths::playBinary(), "--preload", "10", server.url("/meta")});
    EXPECT_TRUE(p.waitFor("title: ", 10s)) << p.output();
    EXPECT_EQ(0, p.wait(10s)) << p.output();
    EXPECT_NE(std::string::npos, p.output().find("title: Rock; Pop\n")) << p.output();
}

}  // namespace

namespace {

TEST(EnginePlayer, ChainedOggPlaysOnAcrossTheTrackChange) {
    REQUIRE_FIXTURE();
    // Icecast Ogg stations start a new logical bitstream at every track change.
    for (const char* codec : {"-c:a libvorbis -b:a 96k -f ogg", "-c:a libopus -b:a 96k -f ogg"}) {
        const std::string first = tone::encodedClip(660, 3.0, codec);
        const std::string second = tone::encodedClip(440, 3.0, codec);
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        testsupport::MiniHttpServer server;
        server.route("/chain",
                     testsupport::Script::reply("HTTP/1.0 200 OK",
                                                {"Content-Type: application/ogg"}, first + second));
        ChildProcess p({testpaths::playBinary(), "--preload", "10", server.url("/chain")});
        ASSERT_TRUE(p.waitFor("playing", 10s)) << p.output();
        const auto rec = tone::recordMonitor(7.0);
        ASSERT_TRUE(tone::recordedFully(rec, 7.0)) << codec;
        // Half-second windows: the first tone, then the second, and sound all the way between.
        std::vector<int> tones;
        const size_t w = tone::kRate / 2;
        for (size_t at = 0; at + w <= rec.size(); at += w) {
            const std::vector<int16_t> win(rec.begin() + long(at), rec.begin() + long(at + w));
            const double f = tone::rms(win) > 500 ? tone::dominantFrequency(win) : 0;
            tones.push_back(std::abs(f - 660) < 15 ? 660 : std::abs(f - 440) < 15 ? 440 : 0);
        }
        const auto firstA = std::find(tones.begin(), tones.end(), 660);
        const auto lastB = std::find(tones.rbegin(), tones.rend(), 440).base();
        ASSERT_NE(tones.end(), firstA) << codec;
        ASSERT_NE(tones.begin(), lastB) << codec;
        ASSERT_LT(firstA, lastB) << codec;
        const std::vector<int> heard(firstA, lastB);
        EXPECT_TRUE(std::is_sorted(heard.rbegin(), heard.rend())) << codec;  // 660s, then 440s
        EXPECT_EQ(heard.end(), std::find(heard.begin(), heard.end(), 0)) << codec;  // no stop
        EXPECT_GE(std::count(heard.begin(), heard.end(), 440), 2) << codec;
        EXPECT_EQ(0, p.wait(10s)) << p.output();
        EXPECT_NE(std::string::npos, p.output().find("ended")) << codec;
    }
}

}  // namespace

namespace {

// A hostile station: its name and title carry terminal commands (a new window title, a
// cleared screen, a forged line, 8-bit CSI). They come out written as "\xNN", and each
// header line once.
TEST(EnginePlayer, AStationsControlCharactersNeverReachTheTerminal) {
    REQUIRE_FIXTURE();
    const std::string clip = tone::encodedClip(440, 2.0, "-c:a libmp3lame -b:a 128k -f mp3");
    ASSERT_FALSE(clip.empty());
    const std::string name =
        "\x1b]0;owned\x07\x1b[2J\x1b[Hforged \xc2\x9b"
        "31m\x9b"
        "1m";
    // The engine drops metadata holding C0 controls other than line ends and tabs.
    const std::string title =
        "\x9b"
        "2J\xc2\x9b"
        "31mred\nerror: 2\r\x7f\t";
    testsupport::MiniHttpServer server;
    server.route(
        "/hostile",
        testsupport::Script::reply(
            "ICY 200 OK", {"Content-Type: audio/mpeg", "icy-name: " + name, "icy-metaint: 8000"},
            testsupport::icyInterleave(
                clip, 8000, {{0, testsupport::icyBlock(testsupport::streamTitle(title))}})));
    ChildProcess p({testpaths::playBinary(), "--preload", "10", server.url("/hostile")});
    EXPECT_TRUE(p.waitFor("title: ", 10s)) << p.output();
    EXPECT_EQ(0, p.wait(10s)) << p.output();
    const std::string out = p.output();
    const std::string shownName = "\\x1b]0;owned\\x07\\x1b[2J\\x1b[Hforged \\x9b31m\\x9b1m";
    EXPECT_NE(std::string::npos, out.find("\nicy-name: " + shownName + "\n")) << out;
    EXPECT_NE(std::string::npos,
              out.find("\ntitle: \\x9b2J\\x9b31mred\\x0aerror: 2\\x0d\\x7f\\x09\n"))
        << out;
    for (const char c : out) {
        const auto b = static_cast<unsigned char>(c);
        ASSERT_TRUE(b == '\n' || (b >= 0x20 && b < 0x7f)) << "byte " << int(b) << " in " << out;
    }
    // Each header line once, all of them.
    const auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
        return n;
    };
    for (const std::string& line : std::vector<std::string>{
             "header: ICY 200 OK\n", "header: Content-Type: audio/mpeg\n",
             "header: icy-name: " + shownName + "\n", "header: icy-metaint: 8000\n"})
        EXPECT_EQ(1u, count(line)) << line << " in " << out;
}

}  // namespace
