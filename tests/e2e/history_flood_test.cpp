// A station that sends a new title in every metadata block, several a second, in the real
// player: what the player writes to the disk grows with the titles, not with the titles times
// the history; HistoryPlay.txt holds every recorded title at the end; and a kill -9 at any
// moment leaves a history the next start reads on from.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <random>
#include <string>

#include "icy.h"
#include "mini_http_server.h"
#include "player_process.h"
#include "settings_template.h"
#include "titles/list_file.h"
#include "titles/title_logic.h"
#include "tone_clip.h"
#include "wait.h"

namespace {

using e2e::TraceLine;

constexpr int kTitlesPerSecond = 5;
constexpr size_t kMetaint = 16000 / kTitlesPerSecond;  // 128 kbit/s
constexpr double kClipSeconds = 45.0;

// Title n of a run: a tag that orders it and letters that make it unlike its neighbours, so
// every title counts as new.
std::string floodTitle(int run, int n) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "R%d N%04d ", run, n);
    std::string t = tag;
    std::minstd_rand letters(static_cast<unsigned>(run * 100000 + n));
    for (int i = 0; i < 180; ++i)
        t += (i % 9 == 8) ? ' ' : char('a' + std::uniform_int_distribution<int>(0, 25)(letters));
    return t;
}

// The clip with a block after every kMetaint bytes, each with the run's next title.
std::string floodBody(const std::string& clip, int run) {
    std::string body;
    int n = 0;
    for (size_t at = 0; at < clip.size(); at += kMetaint) {
        body.append(clip, at, kMetaint);
        if (at + kMetaint <= clip.size())
            body += testsupport::icyBlock(testsupport::streamTitle(floodTitle(run, ++n)));
    }
    return body;
}

const std::string& clip() {
    static const std::string c =
        tone::encodedClip(440, kClipSeconds, "-c:a libmp3lame -b:a 128k -f mp3");
    return c;
}

// A station server with one flooding route per run ("/flood1", "/flood2", ...).
struct FloodStation {
    testsupport::MiniHttpServer server{int(kClipSeconds * 1000) + 30000};
    QString route(int run) {
        const std::string path = "/flood" + std::to_string(run);
        server.route(path, testsupport::Script::reply(
                               "ICY 200 OK",
                               {"Content-Type: audio/mpeg", "icy-br: 128",
                                "icy-metaint: " + std::to_string(kMetaint), "icy-name: Flood"},
                               floodBody(clip(), run)));
        return QString::fromStdString(server.url(path));
    }
};

std::map<QString, QByteArray> playerFiles(const QString& url, bool keepHistory) {
    return {
        {"StationsBtn/0.ini", e2e::stationFile("Flood", "Flood", url).toUtf8()},
        {"Settings.ini", testsupport::settingsFile({{"AutoRunStation", "1"},
                                                    {"AutoPlayStation", "0"},
                                                    {"SaveHistoryCheck", keepHistory ? "1" : "0"},
                                                    {"SystemSounds", "0"}})}};
}

// A value of /proc/<pid>/io ("write_bytes"), -1 when unreadable.
qint64 ioCounter(qint64 pid, const QByteArray& name) {
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith(name + ':')) return line.mid(name.size() + 1).trimmed().toLongLong();
    return -1;
}

// The titles of a run the player has shown so far, in order, each once.
QStringList shownTitles(const e2e::PlayerProcess& p, int run) {
    const QString tag = QStringLiteral("R%1 N").arg(run);
    QStringList titles;
    for (const TraceLine& l : p.trace())
        if (l.what == "titleText" && l.text.startsWith(tag) &&
            (titles.isEmpty() || titles.last() != l.text))
            titles << l.text;
    return titles;
}

// The titles of a history file when it is made of whole, consecutively numbered entries after
// its heading; otherwise a failure that says what is wrong.
::testing::AssertionResult historyTitles(const QByteArray& bytes, QStringList* titles) {
    const titles::ListFile file = titles::DecodeListFile(bytes);
    const QStringList& lines = file.lines;
    if (!bytes.endsWith("\r\n")) return ::testing::AssertionFailure() << "no line end at the end";
    if (lines.isEmpty() || lines.first() != titles::HistoryHeading)
        return ::testing::AssertionFailure() << "no heading";
    if (lines.size() % 2 != 1) return ::testing::AssertionFailure() << "half an entry";
    static const QRegularExpression header(
        QStringLiteral("^(\\d+)\\.( >>)?\\t\\[.+\\]\\t\\.::Flood::\\.$"));
    titles->clear();
    for (int i = 1; i < lines.size(); i += 2) {
        const QRegularExpressionMatch m = header.match(lines[i]);
        if (!m.hasMatch() || m.captured(1).toInt() != i / 2 + 1 || !lines[i + 1].startsWith('\t'))
            return ::testing::AssertionFailure()
                   << "entry " << i / 2 + 1 << " is broken: " << lines[i].toStdString();
        *titles << lines[i + 1].mid(1);
    }
    return ::testing::AssertionSuccess();
}

// Waits until the player shows the first title of the run.
bool floodStarted(e2e::PlayerProcess& p, int run) {
    const QString tag = QStringLiteral("R%1 N").arg(run);
    return p.waitFor(
               [&](const TraceLine& l) { return l.what == "titleText" && l.text.startsWith(tag); },
               0, 30000) >= 0;
}

}  // namespace

// Twenty-five seconds of five titles a second, with the history not kept across starts: the
// player writes a bounded amount a second (the whole-history rewrite of every title grows
// with the square of the time), and at the end the file holds exactly the titles shown.
TEST(HistoryFlood, WritesFollowTheNewTitlesAndTheFileHoldsThemAll) {
    REQUIRE_FIXTURE();
    ASSERT_FALSE(clip().empty()) << "no ffmpeg";
    FloodStation station;
    e2e::PlayerProcess p(playerFiles(station.route(1), false));
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    ASSERT_TRUE(floodStarted(p, 1)) << "the flood never reached the window";
    const qint64 pid = p.process.processId();
    const qint64 before = ioCounter(pid, "write_bytes");
    ASSERT_GE(before, 0);
    constexpr int kFloodSeconds = 25;
    QThread::sleep(kFloodSeconds);
    const qint64 written = ioCounter(pid, "write_bytes") - before;
    const QStringList shown = shownTitles(p, 1);
    // At least four titles a second were shown: the flood was real.
    ASSERT_GE(shown.size(), 4 * kFloodSeconds);

    // Less than 2 MB in two minutes, scaled to the time measured. The file system must count
    // the writes, or nothing was measured.
    EXPECT_GT(written, 0) << "the file system counts no writes";
    EXPECT_LT(written, 2'000'000LL * kFloodSeconds / 120) << shown.size() << " titles";

    // The end writes what was still being gathered: the file holds every title shown.
    p.stop();
    QStringList inFile;
    ASSERT_TRUE(historyTitles(p.file("HistoryPlay.txt"), &inFile));
    EXPECT_EQ(inFile, shownTitles(p, 1));
}

// Kills at random moments of the flood: each leaves whole entries, every title shown more than
// two seconds before the kill among them, and the next start keeps them and numbers on.
TEST(HistoryFlood, AKillAtAnyMomentLeavesAHistoryTheNextStartReads) {
    REQUIRE_FIXTURE();
    ASSERT_FALSE(clip().empty()) << "no ffmpeg";
    FloodStation station;
    e2e::PlayerProcess p(playerFiles(station.route(1), true), {}, false);
    std::mt19937 random(20270115);
    QStringList kept;  // titles the file must hold, in order
    for (int run = 1; run <= 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        p.writeFile("StationsBtn/0.ini",
                    e2e::stationFile("Flood", "Flood", station.route(run)).toUtf8());
        p.launch();
        ASSERT_FALSE(p.window.isEmpty()) << "no main window";
        ASSERT_TRUE(floodStarted(p, run)) << "the flood never reached the window";
        QThread::msleep(std::uniform_int_distribution<int>(300, 3000)(random));
        const QStringList older = shownTitles(p, run);
        QThread::msleep(2000);
        if (run < 4)
            p.killNow();
        else
            p.stop();
        ASSERT_EQ(p.process.state(), QProcess::NotRunning);
        QStringList inFile;
        ASSERT_TRUE(historyTitles(p.file("HistoryPlay.txt"), &inFile));
        // The runs before, then this run's titles: at least those shown two seconds ago,
        // and (after a normal end) all of them.
        const QStringList expected = kept + (run < 4 ? older : shownTitles(p, run));
        ASSERT_GE(inFile.size(), expected.size());
        EXPECT_EQ(inFile.mid(0, expected.size()), expected);
        const QStringList thisRun = inFile.mid(kept.size());
        EXPECT_TRUE(shownTitles(p, run).mid(0, thisRun.size()) == thisRun)
            << "the file holds titles that were not shown, or not in order";
        kept = inFile;
    }
}
