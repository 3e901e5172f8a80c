// The audio output released while a connection worker is still opening its stream, and
// the window destroyed under a connecting worker: neither may crash, hang or show an error
// box; the worker ends quietly and the station buttons are free again. Runs the window in
// this process against the fixture's sound server and a local server that never answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include "app/main_window.h"
#include "fixture.h"
#include "mini_http_server.h"
#include "playback/gui_link.h"
#include "playback/playback.h"
#include "stations/station_buttons.h"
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
    REQUIRE_FIXTURE();
    testsupport::MiniHttpServer server;
    server.route("/silent", testsupport::Script().hold(14000));
    BoxWatch boxes;
    {
        MainWindow f(nullptr, MainWindow::Creation::FormOnly);
        installPlayback(f);
        pb(f).StationTable[2].url = QByteArray::fromStdString(server.url("/silent"));
        f.stationButton(2)->click();
        ASSERT_TRUE(f.outputActive);
        ASSERT_TRUE(f.connectInProgress.load());
        ASSERT_TRUE(
            spinUntil([&] { return f.stationText->text().startsWith("Настраиваемся"); }, 3000));

        QElapsedTimer t;
        t.start();
        onOutputReleaseDelayTimeout(f);  // what the 3 s timer does after a stop
        EXPECT_FALSE(f.outputActive);
        EXPECT_LT(t.elapsed(), 2000) << "the release waited for the open";
        EXPECT_TRUE(spinUntil([&] { return !f.connectInProgress.load(); }, 5000))
            << "the worker did not end after the release";
        EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(" / ").toStdString();

        // A worker still connecting when the window goes.
        f.stationButton(2)->setChecked(false);
        f.stationButton(2)->click();
        ASSERT_TRUE(
            spinUntil([&] { return f.stationText->text().startsWith("Настраиваемся"); }, 3000));
        ASSERT_EQ(connectWorkersRunning(), 1);
        // What the window's destruction does: late reports are dropped, the output goes.
        pb(f).link->detach();
        closeAudioOutput(f);
    }
    EXPECT_TRUE(spinUntil([] { return connectWorkersRunning() == 0; }, 3000))
        << "a worker outlived its window";
    EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(" / ").toStdString();
}

}  // namespace
