#pragma once
// The real player under the end-to-end fixture: a portable copy in a temporary folder with
// the data files a test gives it, its own single-instance lock, and a display trace
// (TEMBROLA_DISPLAY_TRACE) that tells what it shows. Clicks go through xdotool.
#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "fixture.h"

namespace e2e {

// Runs a program to its end (killed after timeoutMs) and gives its trimmed output.
QString run(const QString& program, const QStringList& args, int timeoutMs = 10000);
QString xdotool(const QStringList& args);

// A mount of the fixture's Icecast, e.g. mount("/mp3").
QString mount(const char* path);
// Sets the title of the fixture's /mp3 mount through Icecast's admin interface; fails the
// test when Icecast did not take it.
void setTitle(const QString& song);
// The three CR LF lines of a per-button station file.
QString stationFile(const QString& caption, const QString& name, const QString& url);

// One line of the display trace: what changed and its text ("|" for line breaks).
struct TraceLine {
    QString what, text;
};

class PlayerProcess {
public:
    // files: path relative to the player's folder → content, written before the start;
    // environment: variables set for the player on top of the test's own. Without start the
    // player is only prepared; launch() starts it.
    explicit PlayerProcess(const std::map<QString, QByteArray>& files,
                           const std::map<QString, QString>& environment = {}, bool start = true);
    ~PlayerProcess();
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    QList<TraceLine> trace() const;
    // Index of the first trace line from `from` on that satisfies pred, or -1 on time-out.
    int waitFor(const std::function<bool(const TraceLine&)>& pred, int from = 0,
                int timeoutMs = 10000);
    int waitFor(const QString& what, const QString& text, int from = 0, int timeoutMs = 10000);
    int size() const { return static_cast<int>(trace().size()); }

    // Window-relative click; the controls' places are those of the main window's layout.
    void click(int x, int y);
    void clickStation(int i) { click(7 + 6 + 51 * (i % 5) + 25, 2 + 15 + 21 * (i / 5) + 10); }
    void clickRadioVolumeNumber() { click(270, 230); }  // the volume number: volume to 100

    // A data file of the player's folder, empty when missing.
    QByteArray file(const QString& name) const;
    // Removes a data file of the player's folder.
    void removeFile(const QString& name) const;
    // The windows the player shows (ids for xdotool).
    QStringList windows() const;
    // The tray icon: the player's one small window; empty when there is none.
    QString trayIcon() const;
    // Writes a data file of the player's folder.
    void writeFile(const QString& name, const QByteArray& content) const;

    // Starts the player (again, after it ended) and waits for its window on the screen. A run
    // that ended before and whose end nobody judged must have ended with status 0.
    void launch();
    // How the player ended is judged once per run, with its own output shown when the end was
    // not the expected one (ASan and LSan reports land there too):
    // stop() asks it to end with SIGTERM, which it handles as a normal quit, and expects status
    // 0 (or `expected`); expectExit() judges a player that has ended by itself; killNow() ends
    // it with SIGKILL on purpose, a crash that is the test's own. A run left unjudged is stopped
    // and judged by the destructor.
    void stop(int expected = 0, int timeoutMs = 20000);
    void expectExit(int expected = 0);
    void killNow();
    // Copies of the player running from this folder other than `process`: those a restart
    // started (the test process adopts them, so their ends are judged as well).
    QList<qint64> otherCopies() const;
    // The last lines of what the player wrote to stdout and stderr (all of its runs).
    QString outputTail(int lines = 150) const;
    // The environment the player runs in (its trace, its own single-instance lock).
    QProcessEnvironment environment() const;
    // Opens the main menu with a right click (on the analyser box, which takes clicks while a
    // station plays, or on the tray icon) and presses keys in it (xdotool key names).
    enum class MenuFrom { Analyser, Tray };
    void menuKeys(MenuFrom from, const QStringList& keys);
    // Ends the player through the exit command, the last item of the main menu opened from
    // the tray icon (while a station plays that item stops it instead); its exit status, or
    // -1 when it did not end.
    int exitThroughMenu(int timeoutMs = 15000);
    // The window's place on the screen, or (-1, -1).
    QPoint position() const;
    // An rgb crop (3 bytes a pixel) of the window; empty on failure.
    QByteArray grab(int x, int y, int width, int height) const;

    QTemporaryDir dir;
    QProcess process;
    QString window;

private:
    QString dir_;
    bool judged_ = true;
    void stopOtherCopies(int timeoutMs);  // no run, or the end of the last one was looked at
    std::map<QString, QString> extraEnvironment_;
};

}  // namespace e2e
