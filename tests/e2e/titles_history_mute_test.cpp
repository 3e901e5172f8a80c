// The title duties in the real player under the test fixture: a station button pointed at
// the local Icecast /mp3 mount, its titles changed through the server's admin interface.
// The distinct titles land in HistoryPlay.txt in order, once each, as whole two-line
// entries; a title holding "Реклама" silences the sink's monitor and a clean title brings
// the sound back.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <functional>

#include "platform/codepage.h"
#include "player_process.h"
#include "settings_template.h"
#include "test_paths.h"
#include "tone.h"
#include "wait.h"

namespace {

using e2e::mount;
using e2e::setTitle;

double levelNow(double seconds = 0.5) {
    return tone::monitorLevel(seconds);
}

// The sound's course over the next `seconds`: the level of each 100 ms.
std::vector<double> courseOf(double seconds) {
    const std::vector<int16_t> rec = tone::recordMonitor(seconds);
    EXPECT_TRUE(tone::recordedFully(rec, seconds));
    const size_t step = tone::samplesIn(0.1);
    std::vector<double> levels;
    for (size_t i = 0; i + step <= rec.size(); i += step) levels.push_back(tone::rms(rec, i, step));
    return levels;
}

std::string shown(const std::vector<double>& levels) {
    std::string s;
    for (double l : levels) s += std::to_string(int(l)) + " ";
    return s;
}

// A fade from one level to another: the step that first reaches `to` (the level in
// `reached`), within [minSteps, maxSteps], and some step before it half-way between, which a
// cut at once never shows.
void expectFade(const std::vector<double>& levels, const std::function<bool(double)>& reached,
                double full, size_t minSteps, size_t maxSteps) {
    size_t at = 0;
    while (at < levels.size() && !reached(levels[at])) ++at;
    EXPECT_GE(at, minSteps) << "too fast, a cut: " << shown(levels);
    EXPECT_LE(at, maxSteps) << "too slow: " << shown(levels);
    bool between = false;
    for (size_t i = 0; i < at && i < levels.size(); ++i)
        between = between || (levels[i] > 0.15 * full && levels[i] < 0.85 * full);
    EXPECT_TRUE(between) << "no level half-way (full " << full << "): " << shown(levels);
}

// Settings.ini with history saved, radio volume at full, fade-out 1500 ms, fade-in 1000 ms,
// a portable copy.
QByteArray settingsFile() {
    return testsupport::settingsFile({{"Left", "100"},
                                      {"Top", "100"},
                                      {"Volume", "1"},
                                      {"SaveHistoryCheck", "1"},
                                      {"FadeOut", "1500"},
                                      {"FadeIn", "1000"},
                                      {"MyString", ""},
                                      {"SystemSounds", "0"}});
}

// The player with button 0 on the /mp3 mount and the settings above.
class Player : public e2e::PlayerProcess {
public:
    Player()
        : PlayerProcess(
              {{"StationsBtn/0.ini", e2e::stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8()},
               {"Settings.ini", settingsFile()}}) {}
    QByteArray history() const { return file("HistoryPlay.txt"); }
};

using testsupport::spinUntil;

TEST(TitlesInPlayer, HistoryKeepsDistinctTitlesInOrderAndAdvertisementsAreMuted) {
    REQUIRE_FIXTURE();
    setTitle(QStringLiteral("-"));  // the mount's title at connection: excluded, never recorded
    Player p;
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";

    p.clickStation(0);
    const int playing = p.waitFor("Playing", "", 0, 15000);
    ASSERT_GE(playing, 0);

    // New titles, a repeat that differs only in case, an advertisement, a clean title.
    // Titles of this run only: the mount's title of an earlier run can never match them.
    const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch() % 1000000);
    const QString first = "Alpha Band - First Song " + tag;
    const QString second = "Beta Group - Second Tune " + tag;
    const QString repeat = "BETA GROUP - SECOND TUNE " + tag;
    const QString advert = "Реклама: магазин у дома " + tag;
    const QString third = "Gamma Trio - Third Piece " + tag;

    // The listener's burst may still carry the mount's title of an earlier test (recorded
    // once, before ours); wait until the reset title has come through.
    int at = p.waitFor("titleText", QStringLiteral("-"), playing, 20000);
    ASSERT_GE(at, 0);
    for (const QString& t : {first, second, repeat}) {
        setTitle(t);
        at = p.waitFor("titleText", t, at, 20000);
        ASSERT_GE(at, 0) << "title not shown: " << t.toStdString();
    }
    EXPECT_TRUE(spinUntil([] { return levelNow(0.3) > 300.0; }, 10000))
        << "the station is not audible";

    const double full = levelNow();

    // The advertisement's title reaches the player a few seconds after the server took it
    // (the listener's burst and the engine's buffer); from then on the radio fades out over
    // the 1500 ms of FadeOut: silent after 0.8 s at the earliest (a cut at once is silent
    // after the output's latency), and by 3 s, the output's latency and the recorder's start
    // on top; half-way through the sound is about half as loud.
    setTitle(advert);
    at = p.waitFor("titleText", advert, at, 20000);
    ASSERT_GE(at, 0) << "advertisement title not shown";
    expectFade(courseOf(4.0), [](double l) { return l < 30.0; }, full, 8, 30);
    EXPECT_LT(levelNow(), 30.0) << "the mute did not last";

    // A clean title of the same station brings the sound back: the slider at once, the
    // stream volume rising over the 1000 ms of FadeIn.
    setTitle(third);
    ASSERT_GE(p.waitFor("titleText", third, at, 20000), 0);
    expectFade(courseOf(3.0), [&](double l) { return l > 0.9 * full; }, full, 5, 25);
    EXPECT_GT(levelNow(), 0.9 * full) << "not un-muted after the advertisement";

    // The history file: written after each new entry; wait for the last one.
    const QString thirdLine = "\t" + third;
    ASSERT_TRUE(
        spinUntil([&] { return codepage::fromAnsi(p.history()).contains(thirdLine); }, 5000))
        << "the last title never reached HistoryPlay.txt";
    const QByteArray bytes = p.history();
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n')) << "every line ends with CR LF";
    QStringList lines = codepage::fromAnsi(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast();  // after the final CR LF
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("Последнее из прослушанного:"));
    ASSERT_EQ(lines.size() % 2, 1) << "entries are whole pairs of lines";

    // Every entry: a numbered header of this station and a title line; numbers 1, 2, ...
    const QRegularExpression header(
        QStringLiteral("^(\\d+)\\.\\t\\[[^\\]]+\\]\\t\\.::Local MP3::\\.$"));
    QStringList titles;
    for (int i = 1; i + 1 < lines.size(); i += 2) {
        const QRegularExpressionMatch m = header.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << "torn header: " << lines[i].toStdString();
        EXPECT_EQ(m.captured(1).toInt(), (i + 1) / 2);
        ASSERT_TRUE(lines[i + 1].startsWith('\t')) << lines[i + 1].toStdString();
        titles.append(lines[i + 1].mid(1));
    }
    // The distinct titles in order, once each: no repeat, no advertisement, no "-"; at most
    // the mount's earlier title before them.
    const std::string all = titles.join(QStringLiteral(" | ")).toStdString();
    ASSERT_GE(titles.size(), 3) << all;
    EXPECT_LE(titles.size(), 4) << all;
    EXPECT_EQ(titles.mid(titles.size() - 3), (QStringList{first, second, third})) << all;
    EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), titles.size()) << all;
}

}  // namespace
