// The update check's rules: version comparison, download link, and the HTTP getter against
// a loopback server (as the server, and as a proxy that asks for a login).
#include "platform/update_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mini_http_server.h"

using update::downloadLink;
using update::httpGetText;
using update::isNewerVersion;

TEST(UpdateCheck, VersionsCompareNumberByNumber) {
    struct Case {
        const char* current;
        const char* server;
        bool newer;
    };
    const std::vector<Case> cases = {
        {"1.2.3.4", "1.2.3.10", true},  // numbers, not text
        {"1.2.3.9", "1.2.4.0", true},
        {"1.2.3.4", "1.2.3.4", false},
        {"1.10.0.0", "2.0.0.0", true},
        {"2.0.0.0", "1.10.0.0", false},
        {"1.2.3.4", "1.2.3.3", false},
        {"1.2.3.4", "1.2.3.5\n", false},  // a line end after the version
        {"1.2.3.4", "1.2.3.5\r\n", false},
        {"1.2.3.4", "", false},
        {"1.2.3.4", "<html><body>Not found</body></html>", false},
        {"1.2.3.4", "1.2.3", false},      // a missing "."
        {"1.2.3.4", "1.2.3.4.5", false},  // the rest is no plain number
        {"1.2.3.4", "1..3.5", false},     // an empty part
        {"1.2.3.4", "1.2.3.x", false},
        {"1.2.3.4", " 1.2.3.5", false},
        {"1.2.3.4", "9.2.3.-5", false},
        {"garbage", "1.2.3.5", false},
        {"1.0.0.0", "01.0.0.1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNewerVersion(QString::fromUtf8(c.current), QString::fromUtf8(c.server)),
                  c.newer)
            << c.current << " / " << c.server;
}

TEST(UpdateCheck, DownloadLinks) {
    const QString server = QStringLiteral("https://upd.example");
    struct Case {
        const char* version;
        bool portable;
        const char* link;
    };
    const std::vector<Case> cases = {
        {"1.2.3.5", true, "https://upd.example/wavedeck/Tembrola_Portable_1.2.3.5.zip"},
        {"1.2.3.5", false, "https://upd.example/wavedeck/Tembrola_1.2.3.5.zip"},
        {"<html><p>gateway</p></html>", true, "https://upd.example/wavedeck/Tembrola_Portable.zip"},
        {"<html>", false, "https://upd.example/wavedeck/Tembrola.zip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(downloadLink(server, QString::fromUtf8(c.version), c.portable),
                  QString::fromUtf8(c.link));
}

TEST(UpdateCheck, GetsTheBodyFreshWithOurUserAgentAndStopsAt64KB) {
    testsupport::MiniHttpServer server;
    server.route(
        "/wavedeck/ver.txt",
        testsupport::Script::reply("HTTP/1.1 200 OK", {"Content-Type: text/plain"}, "1.2.3.5"));
    server.route("/big",
                 testsupport::Script::reply("HTTP/1.1 200 OK", {}, std::string(100 * 1024, 'v')));
    server.route("/missing", testsupport::Script::reply("HTTP/1.1 404 Not Found", {},
                                                        "<html>no such file</html>"));
    const update::HttpProxy direct;
    const auto get = [&](const char* path) {
        return httpGetText(QString::fromStdString(server.url(path)), direct);
    };
    EXPECT_EQ(get("/wavedeck/ver.txt"), "1.2.3.5");
    EXPECT_EQ(get("/big"), QByteArray(64 * 1024, 'v'));
    EXPECT_EQ(get("/missing"), "<html>no such file</html>");  // the body, whatever the status
    const std::vector<std::string> req = server.requests();
    ASSERT_FALSE(req.empty());
    EXPECT_NE(req[0].find("\r\nUser-Agent: Mozilla/5.0\r\n"), std::string::npos) << req[0];
    EXPECT_NE(req[0].find("\r\nCache-Control: no-cache"), std::string::npos) << req[0];
    // Nothing listening: empty.
    testsupport::MiniHttpServer gone;
    const QString goneUrl = QString::fromStdString(gone.url("/wavedeck/ver.txt"));
    gone.stop();
    EXPECT_TRUE(httpGetText(goneUrl, direct).isEmpty());
}

TEST(UpdateCheck, AProxyAskingForTheLoginGetsItOnceAndNoMore) {
    testsupport::MiniHttpServer proxy;
    proxy.route("http://upd.invalid/wavedeck/ver.txt",
                testsupport::Script::reply("HTTP/1.1 407 Proxy Authentication Required",
                                           {"Proxy-Authenticate: Basic realm=\"t\""},
                                           "<p>login please</p>"));
    update::HttpProxy p;
    p.use = true;
    p.address = QStringLiteral("127.0.0.1");
    p.port = QString::number(proxy.port());
    p.login = QStringLiteral("user");
    p.password = QByteArray("p@ss:word");
    EXPECT_EQ(httpGetText(QStringLiteral("http://upd.invalid/wavedeck/ver.txt"), p),
              "<p>login please</p>");
    const std::vector<std::string> req = proxy.requests();
    ASSERT_EQ(req.size(), 2u);
    EXPECT_EQ(req[0].find("Proxy-Authorization"), std::string::npos) << req[0];
    // "user:p@ss:word" in Base64.
    EXPECT_NE(req[1].find("\r\nProxy-Authorization: Basic dXNlcjpwQHNzOndvcmQ="), std::string::npos)
        << req[1];
}
