// The player's files survive a kill at any moment of a write and a disk that takes no more:
// afterwards each holds either its old or its new content, whole, and nothing half-written
// stays beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <random>

#include "fixture.h"
#include "player_process.h"
#include "settings_template.h"
#include "titles/titles_controller.h"
#include "wait.h"

namespace {

using e2e::mount;
using e2e::xdotool;

QByteArray settingsWithHistory() {
    return testsupport::settingsFile(
        {{"Left", "100"}, {"Top", "100"}, {"SaveHistoryCheck", "1"}, {"SystemSounds", "0"}});
}

std::map<QString, QByteArray> stationAndSettings() {
    return {{"StationsBtn/0.ini", e2e::stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8()},
            {"Settings.ini", settingsWithHistory()}};
}

// A history of about `bytes` bytes in the player's form: its heading, then entries.
QByteArray oldHistory(int bytes) {
    QByteArray history =
        "\xcf\xee\xf1\xeb\xe5\xe4\xed\xe5\xe5 \xe8\xe7 "
        "\xef\xf0\xee\xf1\xeb\xf3\xf8\xe0\xed\xed\xee\xe3\xee:\r\n";
    for (int i = 1; history.size() < bytes; ++i)
        history += QByteArray::number(i) + ".\t[01.01.2026 10:00:00]\t.::Old station::.\r\n\tOld " +
                   QByteArray::number(i) + " - a title long enough to fill the file quickly\r\n";
    return history;
}

// Settings.ini is whole: its 30 lines, keys in the order the player writes them.
::testing::AssertionResult settingsWhole(const QByteArray& file) {
    const QStringList expected = testsupport::settingsLines();
    QStringList lines = QString::fromLatin1(file).split("\r\n");
    if (lines.size() != expected.size() + 1 || !lines.last().isEmpty())
        return ::testing::AssertionFailure() << "not 30 CR LF lines:\n" << file.toStdString();
    for (int i = 0; i < expected.size(); ++i)
        if (lines[i].section('=', 0, 0) != expected[i].section('=', 0, 0))
            return ::testing::AssertionFailure()
                   << "line " << i + 1 << " is " << lines[i].toStdString();
    return ::testing::AssertionSuccess();
}

// The history's entries (a header line and a title line each, after the heading); -1 when
// the file is not made of whole entries.
int historyEntries(const QByteArray& file) {
    if (file.isEmpty()) return 0;
    static const QRegularExpression header(QStringLiteral("^\\d+\\.\\t\\[.+\\]\\t\\.::.*::\\.$"));
    QStringList lines = QString::fromLatin1(file).split("\r\n");
    if (lines.last().isEmpty()) lines.removeLast();
    if (lines.isEmpty() || !lines.first().endsWith(':')) return -1;  // the heading
    lines.removeFirst();
    if (lines.size() % 2 != 0) return -1;
    for (int i = 0; i < lines.size(); i += 2)
        if (!header.match(lines[i]).hasMatch() || !lines[i + 1].startsWith('\t')) return -1;
    return static_cast<int>(lines.size() / 2);
}

// Files the player left beside its data files: temporary copies of a write that never ended.
QStringList strayFiles(const QString& folder) {
    static const QStringList known = {"tembrola",        "trace.txt",      "Settings.ini",
                                      "HistoryPlay.txt", "Best.txt",       "ExWords.txt",
                                      "SilentWords.txt", "MyStations.inf", "fixplay.tmp"};
    QStringList stray;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (!known.contains(name) && !name.endsWith(".txt") && !name.endsWith(".inf"))
            stray << name;
    return stray;
}

// A loop of kills at random moments while the player rewrites its settings (Ctrl+U re-reads
// and writes them back) and its history (a new title every few milliseconds).
TEST(FileCrashSafety, AKillAtAnyMomentLeavesEveryFileWhole) {
    REQUIRE_FIXTURE();
    // A long history makes each of its writes take a while: more moments to be killed in.
    auto files = stationAndSettings();
    files["HistoryPlay.txt"] = oldHistory(1024 * 1024);
    e2e::PlayerProcess p(files, {}, false);
    std::mt19937 random(20261213);
    int entries = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        p.writeFile("fixplay.tmp", "0\r\n");  // plays the station at once
        const int from = p.size();
        p.launch();
        ASSERT_FALSE(p.window.isEmpty()) << "no main window";
        ASSERT_GE(p.waitFor("Playing", "", from, 20000), 0);
        xdotool({"windowfocus", "--sync", p.window});
        // The history is written a moment (kHistoryWriteDelayMs) after a new title shows:
        // the kill falls at a random moment around then, while Ctrl+U (re-read and write
        // back the settings, which also writes the history at once) keeps coming.
        const QString title = QStringLiteral("Round %1").arg(round);
        e2e::setTitle(title);
        testsupport::Stopwatch waiting;
        bool shown = false;
        for (int keys = 0; !shown && waiting.ms() < 15000;) {
            if (waiting.ms() > 300 * keys) {
                xdotool({"key", "--clearmodifiers", "ctrl+u"});
                ++keys;
            }
            const QList<e2e::TraceLine> trace = p.trace();
            for (int i = from; i < trace.size() && !shown; ++i)
                shown = trace[i].what == "titleText" && trace[i].text == title;
            QThread::msleep(1);
        }
        ASSERT_TRUE(shown) << "the title never arrived";
        QThread::usleep(std::uniform_int_distribution<unsigned>(
            (titles::kHistoryWriteDelayMs - 50) * 1000,
            (titles::kHistoryWriteDelayMs + 100) * 1000)(random));
        p.killNow();

        EXPECT_TRUE(settingsWhole(p.file("Settings.ini")));
        const int now = historyEntries(p.file("HistoryPlay.txt"));
        EXPECT_GE(now, entries)
            << "the history lost entries or holds half of one:\n"
            << p.file("HistoryPlay.txt").toPercentEncoding(" []:.").toStdString();
        entries = std::max(entries, now);
        const QByteArray marker = p.file("fixplay.tmp");
        EXPECT_TRUE(marker.isEmpty() || marker == "0\r\n") << marker.toStdString();
        const QStringList stray = strayFiles(p.dir.path());
        EXPECT_LE(stray.size(), 2) << stray.join(' ').toStdString();  // one write at a time
    }
    EXPECT_GT(entries, historyEntries(oldHistory(1024 * 1024)))
        << "no title reached the history: the loop tested nothing";
}

// A disk that takes no more (a file-size limit on the player): the history, too big to be
// written again, keeps its old content; the player neither crashes nor leaves a partial file.
TEST(FileCrashSafety, AFullDiskKeepsTheOldFilesAndThePlayerRuns) {
    REQUIRE_FIXTURE();
    const QByteArray history = oldHistory(300 * 1024);
    auto files = stationAndSettings();
    files["HistoryPlay.txt"] = history;
    files["fixplay.tmp"] = "0\r\n";
    e2e::PlayerProcess p(files, {}, false);
    p.process.setChildProcessModifier([] {
        const rlimit limit{256 * 1024, 256 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending us
    });
    p.launch();
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    ASSERT_GE(p.waitFor("Playing", "", 0, 20000), 0);
    const int from = p.size();
    // Writes of the history, seen in the folder: a file created for it or closed after a write.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, p.dir.path().toLocal8Bit().constData(),
                                  IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE),
              0);
    QStringList seenNames;
    const auto historyWriteSeen = [&] {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(at);
                if (e->len > 0) seenNames << QString::fromLocal8Bit(e->name);
                if (e->len > 0 && QByteArray(e->name).contains("HistoryPlay")) return true;
                at += sizeof(inotify_event) + e->len;
            }
        return false;
    };
    // A title the station has not sent before (Icecast keeps the last one between runs).
    const QString title =
        QStringLiteral("A new title on a full disk %1").arg(QDateTime::currentMSecsSinceEpoch());
    e2e::setTitle(title);
    ASSERT_GE(p.waitFor("titleText", title, from, 10000), 0);
    // The history write is tried and fails in the background (a file written in place shows
    // in the folder; one written unnamed first and linked at the end does not, but the failure
    // is reported on stderr); the player goes on and ends normally.
    EXPECT_TRUE(testsupport::spinUntil(
        [&] { return historyWriteSeen() || p.outputTail().contains("HistoryPlay.txt"); }, 10000))
        << "no write of the history was tried; written: " << seenNames.join(' ').toStdString();
    ::close(watch);
    QThread::msleep(300);
    EXPECT_EQ(p.process.state(), QProcess::Running);
    p.stop();
    EXPECT_TRUE(p.file("HistoryPlay.txt") == history) << "the old history was not kept";
    EXPECT_TRUE(settingsWhole(p.file("Settings.ini")));
    EXPECT_TRUE(strayFiles(p.dir.path()).isEmpty())
        << strayFiles(p.dir.path()).join(' ').toStdString();
}

}  // namespace
