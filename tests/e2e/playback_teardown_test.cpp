// The audio output released while a connection worker is still opening its stream, and
// the window destroyed under a connecting worker: neither may crash, hang or show an error
// box; the worker ends quietly and the station buttons are free again. Runs the window in
// this process (offscreen will do) against the fixture's sound server, which is all it needs
// of the fixture, and a local server that never answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "app/application.h"
#include "app_parts.h"
#include "fixture.h"
#include "mini_http_server.h"
#include "platform/open_file.h"
#include "playback/gui_link.h"
#include "ui/display_texts.h"
#include "ui/hints.h"
#include "wait.h"

namespace {

using testsupport::spinUntil;

// Closes any modal box that shows up and remembers its text.
struct BoxWatch {
    QTimer timer;
    QStringList seen;
    BoxWatch() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        timer.start(100);
    }
};

TEST(PlaybackTeardown, ReleasingTheOutputWhileAWorkerConnectsEndsItQuietly) {
    REQUIRE_SOUND_SERVER();
    testsupport::MiniHttpServer server;
    server.route("/silent", testsupport::Script().hold(14000));
    BoxWatch boxes;
    {
        Application f(Application::Creation::FormOnly);
        f.connectControls();
        f.stations().row(2).url = QByteArray::fromStdString(server.url("/silent"));
        stationButton(f, 2)->click();
        ASSERT_TRUE(f.player().outputActive());
        ASSERT_TRUE(f.player().isConnecting());
        ASSERT_TRUE(spinUntil(
            [&] { return part<QLabel>(f, "stationText")->text().startsWith("Настраиваемся"); },
            3000));

        QElapsedTimer t;
        t.start();
        f.player().closeOutput();  // what the 3 s timer does after a stop
        EXPECT_FALSE(f.player().outputActive());
        EXPECT_LT(t.elapsed(), 2000) << "the release waited for the open";
        EXPECT_TRUE(spinUntil([&] { return !f.player().isConnecting(); }, 5000))
            << "the worker did not end after the release";
        EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(" / ").toStdString();

        // A worker still connecting when the window goes.
        stationButton(f, 2)->setChecked(false);
        stationButton(f, 2)->click();
        ASSERT_TRUE(spinUntil(
            [&] { return part<QLabel>(f, "stationText")->text().startsWith("Настраиваемся"); },
            3000));
        ASSERT_EQ(Player::workersRunning(), 1);
        // What the window's destruction does: late reports are dropped, the output goes.
        f.player().link()->detach();
        f.player().closeOutput();
    }
    EXPECT_TRUE(spinUntil([] { return Player::workersRunning() == 0; }, 3000))
        << "a worker outlived its window";
    EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(" / ").toStdString();
}

}  // namespace

namespace {

// The application's own end under a connecting worker, after a full start-up: the link is
// detached before the engine lets the stream go, so the worker's next report finds no
// player and no box appears; the settings are written on the way out.
TEST(PlaybackTeardown, EndingTheApplicationUnderAConnectingWorkerIsQuiet) {
    REQUIRE_SOUND_SERVER();
    testsupport::MiniHttpServer server;
    server.route("/silent", testsupport::Script().hold(14000));
    BoxWatch boxes;
    QTemporaryDir data;
    {
        Application f(Application::Creation::FormOnly);
        f.settingsContext.exeFolder = data.path();
        f.settingsContext.documentsFolder = data.path() + QStringLiteral("/Documents");
        f.start();
        f.stations().row(2).url = QByteArray::fromStdString(server.url("/silent"));
        stationButton(f, 2)->click();
        ASSERT_TRUE(spinUntil(
            [&] { return part<QLabel>(f, "stationText")->text().startsWith("Настраиваемся"); },
            3000));
        ASSERT_EQ(Player::workersRunning(), 1);
    }
    EXPECT_TRUE(spinUntil([] { return Player::workersRunning() == 0; }, 3000))
        << "a worker outlived the application";
    EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(" / ").toStdString();
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/Settings.ini")));
}

}  // namespace
