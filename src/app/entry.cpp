#include "app/entry.h"

#include <malloc.h>

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPixmapCache>
#include <QPushButton>
#include <QSessionManager>
#include <QStyle>
#include <QSystemTrayIcon>
#include <memory>

#include "app/application.h"
#include "app/early_start.h"
#include "app/qt_translations.h"
#include "platform/quit_signals.h"
#include "platform/single_instance.h"
#include "shell/mpris.h"

std::unique_ptr<QMessageBox> makeAnotherCopyQuestion() {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Warning, QStringLiteral(" Внимание!"),
        QStringLiteral("Одна или несколько копий\nпрограммы уже работают.\n"
                       "Запустить ещё одну?"),
        QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

bool askToStartAnotherCopy() {
    return makeAnotherCopyQuestion()->exec() == QMessageBox::Yes;
}

namespace {
// The style's pictures of the buttons and sliders it has drawn are kept by their colours
// among other things, and every colour change of a station button makes a new set that is
// never asked for again: the default cache of 10 MB would fill over a day of station changes.
// What the window shows fits many times into this.
constexpr int kStylePictureCacheKb = 256;

// Hours of play: each station switch frees the buffers of one connection and allocates those
// of the next on other threads. Buffers from 64 KiB up come straight from the system and go
// back to it when freed, and two arenas serve every thread, so freed space is used again
// instead of piling up in an arena of each thread that ever ran.
void tuneAllocatorForLongRuns() {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_ARENA_MAX, 2);
}

// The Fusion style draws a group box's frame from a PNG in Qt's resources. Qt reads a
// picture of a known kind itself, but first asks every image-format plugin whether it knows
// the file, and so maps them all (SVG, GIF, ICO, JPEG and the libraries under them, half a
// megabyte kept for the whole run) for the first frame the window paints. Read once while
// the plugins are out of sight, the picture goes into the picture cache, where the style
// finds it by its name; the plugins stay available to whatever needs them later (a dialog's
// icons). Should the picture ever leave the cache, the style simply reads it as before.
void readGroupBoxFrameWithoutPlugins() {
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    const QStringList pluginFolders = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    QPixmap(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
    QCoreApplication::setLibraryPaths(pluginFolders);
}
}  // namespace

int tembrolaMain(int argc, char** argv) {
    tuneAllocatorForLongRuns();
    // A restarted copy first lets its predecessor finish (it writes Settings.ini while it
    // ends and still holds the instance lock).
    waitForRestartedPredecessor();

    SingleInstance instance;
    const bool another = instance.isAnotherCopyRunning();
    // The station the start-up will play is connected now, while the libraries, the window
    // and its pictures load; a second copy asks first and connects later.
    if (!another) openStartupStationEarly(programReadContext());

    // The window and the tray icon are small and some of their pictures change several times
    // a second: on X11 a plain image copy costs less than shared memory, whose every repaint
    // waits for a round trip to the server. A setting of the user's own is kept.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");

    QApplication app(argc, argv);
    QPixmapCache::setCacheLimit(kStylePictureCacheKb);
    readGroupBoxFrameWithoutPlugins();
    installQtTranslations();
    // A request to end (shutdown, logout, kill, Ctrl+C) ends the message loop like the exit
    // command, so the window's end writes the settings and the history as always. (exit(),
    // not quit(): quit() first asks the windows to close, and the main window answers a
    // close request by hiding into the tray.)
    QuitSignals quitSignals([] { QCoreApplication::exit(0); });
    if (another && !askToStartAnotherCopy()) {
        instance.release();
        // Without a tray the running copy's window may sit minimised on the taskbar, out of
        // sight: it comes forward.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) mpris::raiseRunningCopy();
        return 0;
    }

    // The window hides into the tray instead of closing; only the exit command and a
    // restart end the run.
    QApplication::setQuitOnLastWindowClosed(false);

    // The start-up reads the settings, lays out the stations and shows the window (or
    // stays in the tray when it starts hidden).
    auto player = std::make_unique<Application>();
    // The session manager asks before it ends the session: what would be written at the
    // end is written now, in case the session does not wait for the end.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, player.get(),
                     [p = player.get()](QSessionManager&) { p->saveForSessionEnd(); });
    app.exec();
    // The instance lock goes first, then the application, whose shutdown writes the
    // settings.
    instance.release();
    player.reset();
    return 0;
}
