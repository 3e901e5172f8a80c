/*
 * Runs a private copy of the player as a child process for end-to-end tests. The constructor fills
 * a folder with the binary, the test's files and a runtime directory; launch starts the copy with
 * a fixed environment and finds its window with xdotool. Methods then click, send menu keys, grab
 * pixels and read its trace file. judged_ records whether the current run's end was checked:
 * launch checks an earlier run, stop and expectExit check it, and the destructor checks a
 * still-unjudged run and ends copies left by restarts. Free helpers run programs and drive the
 * fixture's Icecast.
 */
#include "player_process.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstdio>

#include "test_paths.h"
#include "wait.h"

namespace e2e {

QString run(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(program, args);
    // A program that overruns is killed; what it printed before is still returned, trimmed.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList& args) {
    return run(QStringLiteral("xdotool"), args);
}

QString mount(const char* path) {
    return QString::fromStdString(testsupport::icecastUrl(path));
}

void setTitle(const QString& song) {
    EXPECT_TRUE(testsupport::setIcecastTitle("/mp3", song.toStdString()));
}

QString stationFile(const QString& caption, const QString& name, const QString& url) {
    // Three CRLF-ended lines: caption, name, URL.
    return caption + "\r\n" + name + "\r\n" + url + "\r\n";
}

PlayerProcess::PlayerProcess(const std::map<QString, QByteArray>& files,
                             const std::map<QString, QString>& environment, bool start)
    : extraEnvironment_(environment) {
    dir_ = dir.path();
    // A restart starts a new copy detached from the old one: it becomes our child when the
    // old one ends, so that its end, too, can be judged.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // A portable copy: its data folder is the folder it runs from.
    QFile::copy(QString::fromStdString(testpaths::playerBinary()), dir_ + "/tembrola");
    QFile::setPermissions(dir_ + "/tembrola",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(dir_).mkpath("run");
    // Owner-only access, as the XDG base directory rules ask of a runtime directory.
    QFile::setPermissions(dir_ + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const auto& [name, content] : files) writeFile(name, content);
    if (start) launch();
}

QProcessEnvironment PlayerProcess::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TEMBROLA_DISPLAY_TRACE", dir_ + "/trace.txt");
    env.insert("XDG_RUNTIME_DIR", dir_ + "/run");  // its own single-instance lock
    env.insert("LC_ALL", "C.UTF-8");               // a decimal point in the status line
    // The test's variables come after the fixed ones and can override them, except the module
    // directory, set last.
    for (const auto& [name, value] : extraEnvironment_) env.insert(name, value);
    // The copy is away from the build tree: it gets the decoder module from there.
    env.insert("TEMBROLA_MODULE_DIR",
               QString::fromStdString(testpaths::binaryDir() + "/lib/tembrola"));
    return env;
}

void PlayerProcess::launch() {
    window.clear();
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(dir_);
    // A previous run not yet judged is checked with the default expected status before the process
    // object is reused.
    if (!judged_) expectExit();
    // Its output goes to a file of its folder: shown when its end or the test went wrong.
    process.setStandardOutputFile(dir_ + "/output.txt", QIODevice::Append);
    process.setStandardErrorFile(dir_ + "/output.txt", QIODevice::Append);
    process.start(dir_ + "/tembrola", {});
    // judged_ becomes true when the start failed, so a run that never began is not judged.
    judged_ = !process.waitForStarted(5000);
    EXPECT_FALSE(judged_) << "the player did not start: " << process.errorString().toStdString();
    const QString pid = QString::number(process.processId());
    testsupport::spinUntil(
        [&] {
            // Takes the first visible window of this pid whose title matches the pattern; window
            // stays empty if none shows within 15 s.
            window = xdotool({"search", "--all", "--onlyvisible", "--pid", pid, "--name",
                              "^Tembrola [0-9]"})
                         .section('\n', 0, 0);
            return !window.isEmpty();
        },
        15000, 200);
    // The window shows first at its design place outside the screen, then moves to its
    // place: wait until it is on the screen and has settled.
    if (!window.isEmpty())
        testsupport::spinUntil(
            [&] {
                const QPoint p = position();
                // The off-screen design place gives negative coordinates, and position() gives
                // -1,-1 when the geometry cannot be read, so both keep waiting.
                return p.x() >= 0 && p.y() >= 0;
            },
            15000, 100);
    QThread::msleep(500);
}

QPoint PlayerProcess::position() const {
    const QString pos =
        xdotool({"getwindowgeometry", window}).section("Position: ", 1).section(' ', 0, 0);
    if (pos.isEmpty()) return {-1, -1};
    return {pos.section(',', 0, 0).toInt(), pos.section(',', 1, 1).toInt()};
}

QByteArray PlayerProcess::grab(int x, int y, int width, int height) const {
    QProcess import;
    import.start("import", {"-silent", "-window", window, "-crop",
                            QString("%1x%2+%3+%4").arg(width).arg(height).arg(x).arg(y), "+repage",
                            "-depth", "8", "rgb:-"});
    import.waitForFinished(20000);
    const QByteArray rgb = import.readAllStandardOutput();
    // Accepts only exactly width * height * 3 bytes of 8-bit RGB; anything else gives an empty
    // array.
    return rgb.size() == width * height * 3 ? rgb : QByteArray();
}

void PlayerProcess::menuKeys(MenuFrom from, const QStringList& keys) {
    const QString pid = QString::number(process.processId());
    auto windows = [&] {
        return xdotool({"search", "--onlyvisible", "--pid", pid}).split('\n', Qt::SkipEmptyParts);
    };
    const QStringList before = windows();
    // The analyser box: group box at 7,124, box at 5,15 in it.
    QString target = window, x = "60", y = "170";
    if (from == MenuFrom::Tray) {
        // The tray icon: the player's one small window.
        target.clear();
        for (const QString& w : before) {
            const QString size =
                xdotool({"getwindowgeometry", w}).section("Geometry: ", 1).trimmed();
            // The last window of at most 48x48 in the list is taken as the tray icon.
            if (size.section('x', 0, 0).toInt() <= 48 && size.section('x', 1, 1).toInt() <= 48)
                target = w;
        }
        EXPECT_FALSE(target.isEmpty()) << "no tray icon";
        x = y = "10";
    }
    // The menu is a new window of the player; a click that came too early is repeated.
    auto menuShown = [&] {
        for (const QString& w : windows())
            if (!before.contains(w)) return true;
        return false;
    };
    bool open = false;
    // Up to three right clicks, each waiting 3 s for a window that was not there before.
    for (int attempt = 0; attempt < 3 && !open; ++attempt) {
        xdotool({"mousemove", "--window", target, x, y, "click", "3"});
        open = testsupport::spinUntil(menuShown, 3000, 100);
    }
    EXPECT_TRUE(open) << "the menu did not open";
    // The pauses give the menu time to take the keys in order.
    QThread::msleep(600);
    for (const QString& k : keys) {
        xdotool({"key", k});
        QThread::msleep(150);
    }
}

int PlayerProcess::exitThroughMenu(int timeoutMs) {
    // A menu that has just popped up may miss the first keys: try a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        menuKeys(MenuFrom::Tray, {"Up", "Return"});
        // The first two attempts wait 3 s for the end, the last the full timeout; death by signal
        // gives -1, as does no end.
        if (process.waitForFinished(attempt < 2 ? 3000 : timeoutMs))
            return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        xdotool({"key", "Escape"});  // the menu, when it is still open
    }
    return -1;
}

void PlayerProcess::writeFile(const QString& name, const QByteArray& content) const {
    const QString path = dir_ + "/" + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

PlayerProcess::~PlayerProcess() {
    // A run still unjudged is stopped and checked here, then restarted copies are ended before the
    // output is shown.
    if (!judged_) stop();
    stopOtherCopies(20000);
    // The output's last lines are printed only for a failing test.
    if (::testing::Test::HasFailure() && !outputTail().isEmpty())
        std::fprintf(stderr, "---- the player's output (last lines):\n%s\n----\n",
                     qPrintable(outputTail()));
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(3000);
    }
}

void PlayerProcess::stop(int expected, int timeoutMs) {
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        // A run that ignores SIGTERM is reported, killed and marked judged; its exit status and
        // the restarted copies are then left unchecked here.
        if (!process.waitForFinished(timeoutMs)) {
            ADD_FAILURE() << "the player did not end within " << timeoutMs
                          << " ms of SIGTERM; its output:\n"
                          << outputTail().toStdString();
            process.kill();
            process.waitForFinished(3000);
            judged_ = true;
            return;
        }
    }
    expectExit(expected);
    stopOtherCopies(timeoutMs);
}

QList<qint64> PlayerProcess::otherCopies() const {
    // Resolved to a canonical path so it compares equal to the /proc exe link target.
    const QString exe = QFileInfo(dir_ + "/tembrola").canonicalFilePath();
    QList<qint64> pids;
    for (const QString& d : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = d.toLongLong(&ok);
        // Each process running this folder's copy, other than the tracked one, counts as a copy
        // started by a restart.
        if (ok && pid != process.processId() &&
            QFileInfo("/proc/" + d + "/exe").symLinkTarget() == exe)
            pids << pid;
    }
    return pids;
}

void PlayerProcess::stopOtherCopies(int timeoutMs) {
    for (const qint64 pid : otherCopies()) {
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        int status = 0;
        bool ended = false, adopted = true;
        testsupport::spinUntil(
            [&] {
                const pid_t r = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
                // waitpid fails for a process that is not our child; then only its /proc entry
                // vanishing shows that it ended, and its status is not checked.
                if (r < 0) adopted = false;  // not our child: only its disappearance is seen
                ended = r == pid || (!adopted && !QFileInfo::exists(QString("/proc/%1").arg(pid)));
                return ended;
            },
            timeoutMs, 50);
        // A copy still running at the timeout is reported, killed with SIGKILL and reaped.
        if (!ended) {
            ADD_FAILURE() << "a restarted copy of the player did not end within " << timeoutMs
                          << " ms of SIGTERM; its output:\n"
                          << outputTail().toStdString();
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            ::waitpid(static_cast<pid_t>(pid), &status, 0);
        } else if (adopted && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            ADD_FAILURE() << "a restarted copy of the player ended with "
                          << (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                                : "signal " + std::to_string(WTERMSIG(status)))
                          << ", expected status 0; its output:\n"
                          << outputTail().toStdString();
        }
    }
}

void PlayerProcess::expectExit(int expected) {
    judged_ = true;
    // A run still going gets 3 s more to end before it is reported as running.
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(3000)) {
        ADD_FAILURE() << "the player still runs, expected to have ended with status " << expected;
        return;
    }
    // A crash and a wrong status are reported apart: exit 1 with 0 expected gives "ended with
    // status 1, expected 0".
    if (process.exitStatus() != QProcess::NormalExit)
        ADD_FAILURE() << "the player was killed by a signal (it crashed), expected status "
                      << expected << "; its output:\n"
                      << outputTail().toStdString();
    else if (process.exitCode() != expected)
        ADD_FAILURE() << "the player ended with status " << process.exitCode() << ", expected "
                      << expected << "; its output:\n"
                      << outputTail().toStdString();
}

void PlayerProcess::killNow() {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    judged_ = true;
}

QString PlayerProcess::outputTail(int lines) const {
    QFile f(dir_ + "/output.txt");
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QStringList all = QString::fromUtf8(f.readAll()).split('\n');
    // Keeps the last `lines` lines, or all of them when there are fewer; the empty piece after a
    // final newline is trimmed away.
    return all.mid(std::max(0, static_cast<int>(all.size()) - lines)).join('\n').trimmed();
}

QList<TraceLine> PlayerProcess::trace() const {
    QList<TraceLine> lines;
    QFile f(dir_ + "/trace.txt");
    if (!f.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.isEmpty()) {
            const QString s = QString::fromUtf8(l);
            // Splits at the first tab only: "title\tA\tB" gives what "title" and text "A\tB"; a
            // line without a tab gets empty text.
            lines.append({s.section('\t', 0, 0), s.section('\t', 1)});
        }
    return lines;
}

int PlayerProcess::waitFor(const std::function<bool(const TraceLine&)>& pred, int from,
                           int timeoutMs) {
    // Rereads the whole trace every 50 ms and returns the index of the first match at or after
    // from, or -1 at the timeout; pass the result + 1 as from to wait for a later line.
    int found = -1;
    testsupport::spinUntil(
        [&] {
            const auto lines = trace();
            for (int i = from; i < lines.size(); ++i)
                if (pred(lines[i])) {
                    found = i;
                    return true;
                }
            return false;
        },
        timeoutMs, 50);
    return found;
}

int PlayerProcess::waitFor(const QString& what, const QString& text, int from, int timeoutMs) {
    return waitFor([&](const TraceLine& l) { return l.what == what && l.text == text; }, from,
                   timeoutMs);
}

void PlayerProcess::click(int x, int y) {
    xdotool(
        {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"});
}

void PlayerProcess::removeFile(const QString& name) const {
    QFile::remove(dir_ + "/" + name);
}

QStringList PlayerProcess::windows() const {
    const QString list = xdotool(
        {"search", "--onlyvisible", "--pid", QString::number(process.processId()), "--name", ""});
    // Empty output gives an empty list rather than one empty string.
    return list.isEmpty() ? QStringList() : list.split('\n');
}

QString PlayerProcess::trayIcon() const {
    for (const QString& w : windows()) {
        const QString size = xdotool({"getwindowgeometry", w}).section("Geometry: ", 1).trimmed();
        // Same size rule as menuKeys, but returns the first match.
        if (size.section('x', 0, 0).toInt() <= 48 && size.section('x', 1, 1).toInt() <= 48)
            return w;
    }
    return {};
}

QByteArray PlayerProcess::file(const QString& name) const {
    QFile f(dir_ + "/" + name);
    // A missing or unreadable file gives an empty array, as an empty file does.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace e2e
