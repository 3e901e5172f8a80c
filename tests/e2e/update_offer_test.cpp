// The update check with an update server configured (a server of the test's own on loopback,
// set where the build setting puts it): asked once at the start and again on each opening of
// "О программе"; "Скачать обновление" opens the pages, leaves the playing station's number in
// fixplay.tmp for the new copy, and ends the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "app/application.h"
#include "app_parts.h"
#include "fixture.h"
#include "mini_http_server.h"
#include "player_process.h"
#include "wait.h"

namespace {

using testsupport::spinUntil;

testsupport::Script versionFile(const char* body) {
    return testsupport::Script::reply("HTTP/1.1 200 OK", {"Content-Type: text/plain"}, body);
}

QString serverOf(const testsupport::MiniHttpServer& s) {
    QString url = QString::fromStdString(s.url("/"));
    url.chop(1);
    return url;
}

struct Copy {
    QTemporaryDir dir;
    Application app{Application::Creation::FormOnly};
    QStringList opened;
    explicit Copy(const QString& server) {
        app.settingsContext.exeFolder = dir.path();
        app.settingsContext.documentsFolder = dir.path() + QStringLiteral("/Documents");
        app.openInBrowser = [this](const QString& url) { opened << url; };
        app.updateServer = server;  // what the build setting gives
    }
    bool waitFor(const std::function<bool()>& pred) {
        return spinUntil(
            [&] {
                QCoreApplication::processEvents();
                return pred();
            },
            15000);
    }
};

}  // namespace

TEST(UpdateOffer, TheServerIsAskedAtTheStartAndOnEachOpeningOfAbout) {
    REQUIRE_FIXTURE();
    testsupport::MiniHttpServer server;
    server.route("/wavedeck/ver.txt", versionFile("999.0.0.1"));
    Copy c(serverOf(server));
    c.app.start();
    ASSERT_TRUE(c.waitFor([&] { return c.app.serverVersion() == "999.0.0.1"; }))
        << "no check at the start";
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(c.app.window().windowTitle(),
              c.app.ProductName + " " + c.app.ProgramVersion + "/ new 999.0.0.1");
    EXPECT_TRUE(c.app.window().actions().downloadUpdateAction->isEnabled());

    c.app.window().show();
    QMenu* about = c.app.window().actions().aboutMenuAction->menu();
    ASSERT_NE(about, nullptr);
    for (size_t opening = 2; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        about->popup(c.app.window().mapToGlobal(QPoint(20, 20)));
        EXPECT_TRUE(c.waitFor([&] { return server.requests().size() == opening; }))
            << server.requests().size() << " requests";
        about->hide();
        QCoreApplication::processEvents();
    }
}

// Last in this program: the program's end leaves no event loop to run after it.
TEST(UpdateOffer, DownloadLeavesThePlayingStationForTheNewCopyAndEnds) {
    REQUIRE_FIXTURE();
    testsupport::MiniHttpServer server;
    server.route("/wavedeck/ver.txt", versionFile("999.0.0.1"));
    Copy c(serverOf(server));
    c.app.start();
    ASSERT_TRUE(c.waitFor([&] { return c.app.window().actions().downloadUpdateAction->isEnabled(); }));
    // Button 3 plays the fixture's tone.
    c.app.stations().row(3).url = QByteArray::fromStdString(testsupport::icecastUrl("/mp3"));
    stationButton(c.app, 3)->click();
    ASSERT_TRUE(c.waitFor([&] { return !c.app.isIdle(); }));
    ASSERT_FALSE(QFile::exists(c.dir.path() + "/fixplay.tmp"));

    QEventLoop loop;
    QTimer::singleShot(0, [&] { c.app.window().actions().downloadUpdateAction->trigger(); });
    QTimer::singleShot(15000, [&] { loop.exit(99); });
    EXPECT_EQ(loop.exec(), 0) << "the program did not end";
    EXPECT_EQ(c.opened, QStringList({serverOf(server) + "/summ/#wavedeck",
                                     serverOf(server) + "/wavedeck/Tembrola_Portable_999.0.0.1.zip"}));
    QFile marker(c.dir.path() + "/fixplay.tmp");
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly)) << "no fixplay.tmp";
    EXPECT_EQ(marker.readAll(), "3\r\n");
}
