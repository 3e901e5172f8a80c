// NetSource against the tests' own loopback server: the answers a real radio server cannot
// be made to give (ICY status line, drops, stalls, garbage metadata, redirects, web pages,
// nested playlists, errors), backpressure, abort and the proxy.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/bass.h"
#include "audio/net_source.h"
#include "icy.h"
#include "mini_http_server.h"
#include "wait.h"

namespace {

using audio::MetaEvent;
using audio::NetConfig;
using audio::NetSource;
using testsupport::MiniHttpServer;
using testsupport::Script;
using Clock = std::chrono::steady_clock;

extern "C" char** environ;

std::string audioBytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 13 + i / 251) & 0xFF));
    return s;
}

NetConfig config(int timeoutMs = 1500) {
    NetConfig c;
    c.timeoutMs = timeoutMs;
    return c;
}

std::string readAll(NetSource& s) {
    std::string out;
    uint8_t buf[3000];
    while (size_t n = s.read(buf, sizeof buf)) out.append(reinterpret_cast<char*>(buf), n);
    return out;
}

// A port where nothing listens.
int deadPort() {
    MiniHttpServer probe;
    int port = probe.port();
    probe.stop();
    return port;
}

struct Opened {
    int code;
    std::string headers;
};

Opened openUrl(NetSource& s, const std::string& url, const NetConfig& cfg,
               std::vector<MetaEvent>* meta = nullptr, std::mutex* metaMutex = nullptr) {
    Opened r;
    r.code = s.open(
        url, cfg, [&](const std::string& h) { r.headers = h; },
        [meta, metaMutex](const MetaEvent& e) {
            if (!meta) return;
            std::lock_guard<std::mutex> l(*metaMutex);
            meta->push_back(e);
        });
    return r;
}

std::string audioReply(const std::string& body) {
    return "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + body;
}

TEST(NetSource, ErrorCodes) {
    MiniHttpServer srv;
    const std::string html =
        "<!DOCTYPE html><html><head><title>Radio</title></head><body>"
        "<p>Listen now!</p></body></html>\n";
    srv.route("/page", Script::reply("HTTP/1.1 200 OK", {"Content-Type: text/html"}, html));
    srv.route("/page-as-text",
              Script::reply("HTTP/1.1 200 OK", {"Content-Type: text/plain"}, html));
    srv.route("/list.m3u", Script::reply("HTTP/1.1 200 OK", {"Content-Type: audio/x-mpegurl"},
                                         "#EXTM3U\n" + srv.url("/stream") + "\n"));
    srv.route("/stream", Script().send(audioReply(audioBytes(2000))));
    const std::string dead = "http://127.0.0.1:" + std::to_string(deadPort());
    srv.route("/dead.pls",
              Script::reply("HTTP/1.1 200 OK", {"Content-Type: audio/x-scpls"},
                            "[playlist]\nFile1=" + dead + "/a\nFile2=" + dead + "/b\n"));
    srv.route("/loop.m3u", Script::reply("HTTP/1.1 200 OK", {"Content-Type: audio/x-mpegurl"},
                                         srv.url("/loop.m3u") + "\n"));
    srv.route("/empty-list.m3u", Script::reply("HTTP/1.1 200 OK", {"Content-Type: audio/x-mpegurl"},
                                               "#EXTM3U\n# nothing here\n"));
    srv.route("/empty", Script::reply("HTTP/1.1 200 OK",
                                      {"Content-Type: audio/mpeg", "Content-Length: 0"}, ""));
    srv.route("/error", Script::reply("HTTP/1.1 500 Internal Server Error",
                                      {"Content-Type: audio/mpeg"}, audioBytes(500)));
    srv.route("/to-ftp", Script::reply("HTTP/1.1 302 Found", {"Location: ftp://127.0.0.1/x"}, ""));
    srv.route("/redirect-loop",
              Script::reply("HTTP/1.1 302 Found", {"Location: /redirect-loop"}, ""));
    srv.route("/silent", Script().hold(8000));
    Script trickle;  // a playlist one byte at a time, each well within the timeout
    trickle.send("HTTP/1.1 200 OK\r\nContent-Type: audio/x-mpegurl\r\n\r\n");
    for (char c : std::string("#EXTM3U\nhttp://127.0.0.1:1/x\n"))
        trickle.pause(300).send(std::string(1, c));
    srv.route("/trickle.m3u", trickle);
    srv.route("/headers-only", Script().send("ICY 200 OK\r\nicy-metaint: 8192\r\n\r\n").hold(8000));
    // With metadata after every byte the body's length bytes (NUL) make any text look binary:
    // what counts is the text once they are taken out.
    auto everyByte = [](const std::string& text) {
        std::string body;
        for (char c : text) body += std::string(1, c) + std::string(1, '\0');
        return body;
    };
    std::string prose;
    while (prose.size() < 2000) prose += "hello, this is not a stream at all\n";
    srv.route("/text-icy1",
              Script::reply("ICY 200 OK", {"Content-Type: text/plain", "icy-metaint: 1"},
                            everyByte(prose)));
    srv.route("/page-icy1",
              Script::reply("ICY 200 OK", {"Content-Type: audio/mpeg", "icy-metaint: 1"},
                            everyByte(html + prose)));

    struct Row {
        const char* name;
        std::string url;
        bool followPlaylists;
        int expected;
    };
    const std::vector<Row> rows = {
        {"404", srv.url("/missing"), true, BASS_ERROR_FILEOPEN},
        {"500 with an audio body", srv.url("/error"), true, BASS_ERROR_FILEOPEN},
        {"refused port", dead + "/stream", true, BASS_ERROR_FILEOPEN},
        {"html page", srv.url("/page"), true, BASS_ERROR_FILEFORM},
        {"html page sent as text/plain", srv.url("/page-as-text"), true, BASS_ERROR_FILEFORM},
        {"playlist while playlists are off", srv.url("/list.m3u"), false, BASS_ERROR_FILEFORM},
        {"playlist of dead links", srv.url("/dead.pls"), true, BASS_ERROR_FILEOPEN},
        {"playlist pointing to itself", srv.url("/loop.m3u"), true, BASS_ERROR_FILEFORM},
        {"playlist without entries", srv.url("/empty-list.m3u"), true, BASS_ERROR_FILEFORM},
        {"empty answer", srv.url("/empty"), true, BASS_ERROR_FILEOPEN},
        {"redirect to another protocol", srv.url("/to-ftp"), true, BASS_ERROR_FILEOPEN},
        {"endless redirects", srv.url("/redirect-loop"), true, BASS_ERROR_FILEOPEN},
        {"no answer at all", srv.url("/silent"), true, BASS_ERROR_TIMEOUT},
        {"headers, then nothing", srv.url("/headers-only"), true, BASS_ERROR_TIMEOUT},
        {"playlist trickling in", srv.url("/trickle.m3u"), true, BASS_ERROR_TIMEOUT},
        {"text with metadata after every byte", srv.url("/text-icy1"), true, BASS_ERROR_FILEFORM},
        {"web page with metadata after every byte", srv.url("/page-icy1"), true,
         BASS_ERROR_FILEFORM},
        {"not a web link", "file:///etc/passwd", true, BASS_ERROR_FILEOPEN},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        NetSource s;
        NetConfig cfg = config(1000);
        cfg.followPlaylists = r.followPlaylists;
        bool gotHeaders = false;
        int code = s.open(
            r.url, cfg, [&](const std::string&) { gotHeaders = true; }, nullptr);
        EXPECT_EQ(code, r.expected);
        EXPECT_FALSE(gotHeaders);
        EXPECT_FALSE(s.connected());
        uint8_t b[16];
        EXPECT_EQ(s.read(b, sizeof b), 0u);
    }
}

TEST(NetSource, IcyStatusLineHeadersAndMetadata) {
    MiniHttpServer srv;
    const size_t metaint = 1000;
    const std::string audio = audioBytes(20 * metaint + 300);
    const std::string t1 = "StreamTitle='First - Song';StreamUrl='';";
    const std::string t2 = "StreamTitle='Second';";
    const std::string body = testsupport::icyInterleave(
        audio, metaint,
        {{2, testsupport::icyBlock(t1)},
         {6, testsupport::icyRawBlock(2, audioBytes(32))},  // garbage block
         {9, testsupport::icyBlock(t2)}});
    srv.route("/radio", Script()
                            .send("ICY 200 OK\r\nicy-name:Test Radio\r\nicy-br:128\r\n"
                                  "icy-metaint:1000\r\nContent-Type: audio/mpeg\r\n\r\n")
                            .send(body.substr(0, 2500))
                            .pause(100)
                            .send(body.substr(2500)));

    NetSource s;
    std::vector<MetaEvent> meta;
    std::mutex mm;
    Opened o = openUrl(s, srv.url("/radio"), config(), &meta, &mm);
    ASSERT_EQ(o.code, 0);
    EXPECT_EQ(o.headers.rfind("ICY 200 OK\r\n", 0), 0u) << o.headers;
    EXPECT_NE(o.headers.find("\r\nicy-name:Test Radio"), std::string::npos);
    EXPECT_EQ(s.icyHeaders(),
              std::string("icy-name:Test Radio\0icy-br:128\0icy-metaint:1000\0", 48));
    EXPECT_EQ(s.httpHeaders().rfind(std::string("ICY 200 OK\0icy-name:Test Radio\0", 31), 0), 0u);
    EXPECT_EQ(s.contentType(), "audio/mpeg");
    EXPECT_EQ(s.bitrateKbps(), 128);
    EXPECT_EQ(s.bufferSize(), 128u * 625);

    EXPECT_EQ(readAll(s), audio);
    EXPECT_FALSE(s.connected());
    {
        std::lock_guard<std::mutex> l(mm);
        ASSERT_EQ(meta.size(), 2u);
        EXPECT_EQ(meta[0].text, t1);
        EXPECT_EQ(meta[0].audioOffset, 3 * metaint);
        EXPECT_EQ(meta[1].text, t2);
        EXPECT_EQ(meta[1].audioOffset, 10 * metaint);
    }
    const std::vector<std::string> req = srv.requests();
    ASSERT_EQ(req.size(), 1u);
    EXPECT_NE(req[0].find("\r\nIcy-MetaData: 1"), std::string::npos) << req[0];
    EXPECT_NE(req[0].find("\r\nUser-Agent: Tembrola/"), std::string::npos) << req[0];
}

TEST(NetSource, RedirectAndPlaylistPointingToPlaylist) {
    MiniHttpServer srv;
    const std::string dead = "http://127.0.0.1:" + std::to_string(deadPort()) + "/gone";
    const std::string audio = audioBytes(30000);
    srv.route("/station",
              Script::reply("HTTP/1.1 302 Found",
                            {"Location: /lists/radio.m3u", "Content-Length: 5"}, "moved"));
    srv.route("/lists/radio.m3u",
              Script::reply("HTTP/1.1 200 OK", {"Content-Type: text/plain"},
                            "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:-1,Gone\r\n" + dead +
                                "\r\n#EXTINF:-1,Radio\r\nnested.pls\r\n"));
    srv.route("/lists/nested.pls", Script::reply("HTTP/1.1 200 OK", {"Content-Type: audio/x-scpls"},
                                                 "[playlist]\nNumberOfEntries=1\nFile1=/live\n"));
    srv.route("/live", Script().send(audioReply(audio)));

    NetSource s;
    Opened o = openUrl(s, srv.url("/station"), config());
    ASSERT_EQ(o.code, 0);
    EXPECT_EQ(o.headers, "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg");
    EXPECT_EQ(s.httpHeaders(), std::string("HTTP/1.0 200 OK\0Content-Type: audio/mpeg\0", 41));
    EXPECT_EQ(s.icyHeaders(), "");
    EXPECT_EQ(s.bitrateKbps(), 0);
    EXPECT_EQ(s.bufferSize(), 128u * 625);  // the default until the bitrate is known
    EXPECT_EQ(readAll(s), audio);
}

TEST(NetSource, DroppedAndStalledConnectionsEndTheStream) {
    struct Row {
        const char* name;
        Script script;
    };
    const std::string audio = audioBytes(5000);
    const std::vector<Row> rows = {
        {"server closes", Script().send(audioReply(audio))},
        {"server stalls", Script().send(audioReply(audio)).hold(12000)},
        {"server stalls mid-transfer", Script()
                                           .send(audioReply(audio.substr(0, 3000)))
                                           .pause(200)
                                           .send(audio.substr(3000))
                                           .hold(12000)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MiniHttpServer srv;
        srv.route("/s", r.script);
        NetSource s;
        ASSERT_EQ(openUrl(s, srv.url("/s"), config(1000)).code, 0);
        EXPECT_EQ(readAll(s), audio);  // returns once the server closed or the stall timed out
        EXPECT_FALSE(s.connected());
        uint8_t b[4];
        EXPECT_EQ(s.read(b, sizeof b), 0u);
    }
}

TEST(NetSource, FullBufferHoldsTheDownloadBackWithoutLoss) {
    MiniHttpServer srv;
    const std::string audio = audioBytes(40000);
    // The first part arrives at once and fills the 5000-byte buffer; the rest comes after a
    // pause that is shorter than the network timeout counted from when the reader makes room.
    srv.route("/slow",
              Script()
                  .send("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nicy-br: 8\r\n\r\n" +
                        audio.substr(0, 12000))
                  .pause(2500)
                  .send(audio.substr(12000)));
    NetSource s;
    ASSERT_EQ(openUrl(s, srv.url("/slow"), config(1500)).code, 0);
    EXPECT_EQ(s.bufferSize(), 8u * 625);
    for (int i = 0; i < 500 && s.buffered() < s.bufferSize(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(s.buffered(), s.bufferSize());
    // Longer than the network timeout: waiting for room is not a stall.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_TRUE(s.connected());
    EXPECT_EQ(s.buffered(), s.bufferSize());

    uint8_t first[1000];
    ASSERT_EQ(s.peek(first, sizeof first), sizeof first);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(first), sizeof first), audio.substr(0, 1000));
    s.setBitrateKbps(16);
    EXPECT_EQ(s.bitrateKbps(), 16);
    EXPECT_EQ(s.bufferSize(), 16u * 625);
    EXPECT_EQ(readAll(s), audio);
}

TEST(NetSource, AbortReturnsBlockedCallsPromptly) {
    MiniHttpServer srv;
    srv.route("/silent", Script().hold(12000));
    srv.route("/trickle", Script().send(audioReply(audioBytes(100))).hold(12000));
    const auto bound = std::chrono::seconds(5);  // far below the 20 s network timeout

    {  // abort() while open() is still waiting for an answer
        NetSource s;
        std::thread t([&] {
            testsupport::spinUntil([&] { return srv.requests().size() == 1; }, 5000);
            s.abort();
        });
        auto start = Clock::now();
        EXPECT_EQ(openUrl(s, srv.url("/silent"), config(20000)).code, BASS_ERROR_FILEOPEN);
        EXPECT_TRUE(s.aborted());
        t.join();
        EXPECT_LT(Clock::now() - start, bound);
    }
    {  // abort() while read() waits for data, then the destructor joins the thread
        auto start = Clock::now();
        {
            NetSource s;
            ASSERT_EQ(openUrl(s, srv.url("/trickle"), config(20000)).code, 0);
            uint8_t b[200];
            size_t got = 0;
            while (got < 100) got += s.read(b, sizeof b);
            std::thread t([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                s.abort();
            });
            EXPECT_EQ(s.read(b, sizeof b), 0u);
            t.join();
        }
        EXPECT_LT(Clock::now() - start, bound);
    }
    {  // the destructor alone (no abort() before it), its download thread waiting for data
        auto start = Clock::now();
        {
            NetSource s;
            ASSERT_EQ(openUrl(s, srv.url("/trickle"), config(20000)).code, 0);
            uint8_t b[200];
            size_t got = 0;
            while (got < 100) got += s.read(b, sizeof b);
            EXPECT_FALSE(s.aborted());
        }
        EXPECT_LT(Clock::now() - start, bound);
    }
}

TEST(NetSource, ProxyWithCredentials) {
    struct Row {
        std::string text, address, user, password;
    };
    const std::vector<Row> rows = {
        {"", "", "", ""},
        {"10.0.0.1:3128", "10.0.0.1:3128", "", ""},
        {"login:secret@10.0.0.1:3128", "10.0.0.1:3128", "login", "secret"},
        {"login:p@ss:w@proxy.example:8080", "proxy.example:8080", "login", "p@ss:w"},
        {"http://login:pw@proxy.example:8080", "http://proxy.example:8080", "login", "pw"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        audio::ProxySetting p = audio::parseProxy(r.text);
        EXPECT_EQ(p.address, r.address);
        EXPECT_EQ(p.user, r.user);
        EXPECT_EQ(p.password, r.password);
    }

    MiniHttpServer proxy;
    const std::string audio = audioBytes(4000);
    proxy.route("http://radio.invalid/stream", Script().send(audioReply(audio)));
    NetSource s;
    NetConfig cfg = config();
    cfg.proxy = "user:p@ss:w@127.0.0.1:" + std::to_string(proxy.port());
    ASSERT_EQ(openUrl(s, "http://radio.invalid/stream", cfg).code, 0);
    EXPECT_EQ(readAll(s), audio);
    const std::vector<std::string> req = proxy.requests();
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0].rfind("GET http://radio.invalid/stream HTTP/1.1\r\n", 0), 0u) << req[0];
    EXPECT_NE(req[0].find("\r\nProxy-Authorization: Basic dXNlcjpwQHNzOnc="), std::string::npos)
        << req[0];
}

bool canConnect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// An HTTPS server with a self-signed certificate (openssl s_server) must be refused: with
// the certificate check off its status page would come through as a web page instead.
TEST(NetSource, HttpsRejectsAnUntrustedCertificate) {
    if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tembrola-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    const std::string req =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
        "-nodes -days 1 -subj /CN=127.0.0.1 -batch -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(req.c_str()), 0);

    const int port = deadPort();
    const std::string accept = "127.0.0.1:" + std::to_string(port);
    std::vector<std::string> args = {"openssl", "s_server", "-quiet", "-www", "-accept",
                                     accept,    "-cert",    cert,     "-key", key};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "openssl", nullptr, nullptr, argv.data(), environ), 0);
    // A refused connection would give the same error: the server must be up first, and
    // still be there afterwards.
    auto serverRuns = [&] { return ::waitpid(pid, nullptr, WNOHANG) == 0; };
    const bool up =
        testsupport::spinUntil([&] { return canConnect(port) || !serverRuns(); }, 10000) &&
        serverRuns();
    if (up) {
        NetSource s;
        EXPECT_EQ(s.open("https://127.0.0.1:" + std::to_string(port) + "/", config(3000), nullptr,
                         nullptr),
                  BASS_ERROR_FILEOPEN);
        EXPECT_TRUE(serverRuns()) << "the TLS server ended during the test";
    }
    EXPECT_TRUE(up) << "the TLS server (openssl s_server) did not start on port " << port;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
