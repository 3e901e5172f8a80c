// The track-title duties against a fake window: recording, the history files, the start-up
// read racing with new titles, favourites, the auto-mute, the history item and copy.
#include "titles/titles_controller.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include "titles/list_file.h"
#include "titles/title_logic.h"
#include "wait.h"

using namespace titles;

namespace {

// The window as the title duties see it. The mute toggle behaves like the window's: it
// mutes when not muted, and un-muting clears autoMuted.
class FakeHost : public TitlesHost {
public:
    // Returned as the data folder, so every list file the controller reads or writes lands in the
    // test's temporary directory.
    QString folder;
    Settings s;
    // title is what the recording, exclusion and mute checks read; shown is what marking and
    // copying take. The tests set them apart to tell the two uses apart, as the favourite test
    // does with "Song!" and the copy test does with an ignored title.
    QString title, shown;
    bool justStarted = false, isMuted = false, isAutoMuted = false, unmuteAtOnce = false;
    bool excluded = false, historyChanged = false;
    // Counters let a test check how many times each window duty was asked for, not only the last
    // state left behind.
    int toggles = 0, settingsWritten = 0, settingsUpdated = 0, copyDisabled = 0, captionResets = 0;
    QStringList opened;
    bool favouriteEnabled = false, playTimeRunning = false;
    bool historyChecked = false;
    int historyImage = -1;
    // answerYes is what every askYesNo call returns; questions counts how often the controller
    // asked.
    bool answerYes = false;
    int questions = 0;

    QString dataFolder() const override { return folder; }
    Settings& settings() override { return s; }
    QString systemVersion() const override { return QStringLiteral("10"); }
    QString trackTitle() const override { return title; }
    QString shownTitle() const override { return shown; }
    bool stationJustStarted() const override { return justStarted; }
    bool muted() const override { return isMuted; }
    bool autoMuted() const override { return isAutoMuted; }
    void setAutoMuted(bool on) override { isAutoMuted = on; }
    void setUnmuteAtOnce(bool on) override { unmuteAtOnce = on; }
    void setExcludedTitle(bool on) override { excluded = on; }
    void setHistorySettingChanged(bool on) override { historyChanged = on; }
    // Clearing autoMuted only on the un-mute path means a manual un-mute drops the automatic flag,
    // while a manual mute leaves the flag as it was.
    void muteToggle() override {
        ++toggles;
        if (isMuted) isAutoMuted = false;
        isMuted = !isMuted;
    }
    void openAsText(const QString& path) override { opened << path; }
    void writeSettings() override { ++settingsWritten; }
    void updateSettings() override { ++settingsUpdated; }
    void disableCopyCommand() override { ++copyDisabled; }
    void setFavouriteButtonEnabled(bool on) override { favouriteEnabled = on; }
    void setPlayTimeRunning(bool on) override { playTimeRunning = on; }
    void resetPlayTimeCaption() override { ++captionResets; }
    void setHistoryItemChecked(bool on) override { historyChecked = on; }
    void setHistoryItemImage(int index) override { historyImage = index; }
    bool askYesNo(const QString&, const QString&) override {
        ++questions;
        return answerYes;
    }
};

class TitlesControllerTest : public ::testing::Test {
protected:
    // A failed ASSERT here stops the test before any controller can write outside a valid
    // temporary directory.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        host.folder = dir.path();
    }

    // Shows a title as the notification handler does and runs its recording step.
    bool Play(TitlesController& c, const QString& t,
              const QString& station = QStringLiteral("St")) {
        host.title = host.shown = t;
        // Every recording uses the same fixed timestamp, so the history headers differ only in
        // number, station and marker.
        return c.RecordTitle(station, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    }
    // Runs queued file jobs and the GUI-thread calls they hand back, until both are done.
    static void Settle(TitlesController& c) {
        // Each of the four rounds waits for the file worker and then delivers the calls it posted
        // to the GUI thread. A chain of more than four such hand-overs would leave work undone.
        for (int i = 0; i < 4; ++i) {
            c.waitForFileWork();
            QCoreApplication::sendPostedEvents();
        }
    }
    QString FilePath(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Holds the decoded lines and the encoding ReadListFile detected. The tests treat an empty
    // optional as a file that could not be read.
    std::optional<ListFile> ReadFile(const char* name) const {
        return ReadListFile(FilePath(name));
    }
    // The titles of a history, in order.
    static QStringList Titles(const QStringList& history) {
        QStringList t;
        // Only title lines start with a tab; headers start with their entry number and the heading
        // with text, so only titles pass.
        for (const QString& l : history)
            if (l.startsWith(QLatin1Char('\t'))) t << l.mid(1);
        return t;
    }
    // Builds a history as the controller writes it: the heading, then a header numbered from 1 and
    // a title line for each title. Numbers in marked are 1-based and get the favourite marker; for
    // example {A, B} with marked {2} gives the heading, header 1, A, marked header 2, B.
    void WriteHistory(const QStringList& titles, ListEncoding enc, const QList<int>& marked = {}) {
        QStringList h{HistoryHeading};
        for (int i = 0; i < titles.size(); ++i) {
            const QString header =
                HistoryHeader(i + 1, QStringLiteral("01.01.2026 10:00:00"), QStringLiteral("Old"));
            h << (marked.contains(i + 1) ? MarkHeader(header) : header)
              << HistoryTitleLine(titles.at(i));
        }
        // ASSERT_TRUE in a helper returns only from the helper; the calling test goes on with the
        // failure recorded.
        ASSERT_TRUE(WriteListFile(FilePath("HistoryPlay.txt"), h, enc));
    }

    // A fresh directory for each test, removed with the fixture, so no history or word list
    // carries over between tests.
    QTemporaryDir dir;
    FakeHost host;
};

}  // namespace

TEST_F(TitlesControllerTest, NewTitlesAreRecordedOnceAndInOrder) {
    TitlesController c(host);
    struct Step {
        QString title;
        bool recorded;
    };
    const Step steps[] = {
        {QStringLiteral("Artist - Song"), true},  // first title of an empty history
        {QStringLiteral("ARTIST - SONG"), false},
        {QStringLiteral("Реклама: скидки"), false},  // excluded
        {QStringLiteral("-"), false},
        {QStringLiteral("Иван - Песня"), true},
        {QStringLiteral("ivan - pesnya"), false},
        {QStringLiteral("Third"), true},
    };
    // Play returns whether the title was recorded. The flags show that a title matching the newest
    // entry in any case is rejected, as is the Latin spelling of the Cyrillic one. Excluded titles
    // and a bare "-" are never recorded.
    for (const Step& s : steps) EXPECT_EQ(Play(c, s.title), s.recorded) << s.title.toStdString();
    // The list changes at once, but the file is written apart from the recording call, so the test
    // settles before reading the file.
    Settle(c);

    const QStringList h = c.historyLines();
    // Seven lines: the heading plus a header and a title line for each of the three recorded
    // titles.
    ASSERT_EQ(h.size(), 7);
    EXPECT_EQ(h.at(0), HistoryHeading);
    EXPECT_TRUE(h.at(1).startsWith(QStringLiteral("1.\t[")));
    EXPECT_TRUE(h.at(1).endsWith(QStringLiteral("]\t.::St::.")));
    // Index 5 is the third entry's header, numbered 3 although four titles were rejected before
    // it: only recorded entries are counted.
    EXPECT_TRUE(h.at(5).startsWith(QStringLiteral("3.\t[")));
    EXPECT_EQ(Titles(h), (QStringList{QStringLiteral("Artist - Song"),
                                      QStringLiteral("Иван - Песня"), QStringLiteral("Third")}));
    const std::optional<ListFile> file = ReadFile("HistoryPlay.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->lines, h);
    // A history started from nothing is written in the Ansi encoding.
    EXPECT_EQ(file->encoding, ListEncoding::Ansi);
}

TEST_F(TitlesControllerTest, ExcludedTitleDisablesFavouritesAndResetsPlayTime) {
    TitlesController c(host);
    Play(c, QStringLiteral("Song"));
    EXPECT_TRUE(host.favouriteEnabled);
    EXPECT_TRUE(host.playTimeRunning);
    EXPECT_FALSE(Play(c, QStringLiteral("Реклама")));
    EXPECT_FALSE(host.favouriteEnabled);
    EXPECT_FALSE(host.playTimeRunning);
    EXPECT_TRUE(host.excluded);
    // One reset for the one excluded title.
    EXPECT_EQ(host.captionResets, 1);
    // A repeat keeps the play time running and still offers the favourite.
    Play(c, QStringLiteral("Song 2"));
    // Rejected as a repeat rather than as excluded, so the entry just recorded stays current: the
    // favourite is still offered and the play time keeps running.
    EXPECT_FALSE(Play(c, QStringLiteral("song 2")));
    EXPECT_TRUE(host.favouriteEnabled);
    EXPECT_TRUE(host.playTimeRunning);
}

TEST_F(TitlesControllerTest, HistoryKeepsItsEncodingWhenWrittenBack) {
    // Each pass rewrites the file with the same two titles in another encoding and uses a fresh
    // controller, so no pass depends on an earlier one.
    for (ListEncoding enc : {ListEncoding::Ansi, ListEncoding::Utf8Bom, ListEncoding::Utf16LeBom}) {
        WriteHistory({QStringLiteral("Старое"), QStringLiteral("Old two")}, enc);
        host.s.SaveHistoryCheck = 1;
        TitlesController c(host);
        c.readHistory();
        Settle(c);
        // The number the next entry will get: two read entries make it 3, which the header check
        // below confirms.
        EXPECT_EQ(c.HistoryCounter(), 3);
        Play(c, QStringLiteral("Новое"));
        Settle(c);
        const std::optional<ListFile> file = ReadFile("HistoryPlay.txt");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->encoding, enc);
        EXPECT_EQ(Titles(file->lines),
                  (QStringList{QStringLiteral("Старое"), QStringLiteral("Old two"),
                               QStringLiteral("Новое")}));
        // Index 5 is the third entry's header (the heading, then two lines per entry), numbered on
        // from the read entries instead of starting again at 1.
        EXPECT_TRUE(file->lines.at(5).startsWith(QStringLiteral("3.\t")));
    }
}

TEST_F(TitlesControllerTest, HistoryIsNotReadWhenSavingIsOff) {
    WriteHistory({QStringLiteral("Old")}, ListEncoding::Ansi);
    host.s.SaveHistoryCheck = 0;
    TitlesController c(host);
    c.readHistory();
    Settle(c);
    // With saving off, readHistory leaves only the heading, and the next write replaces the old
    // file instead of adding to it.
    EXPECT_EQ(c.historyLines(), QStringList{HistoryHeading});
    Play(c, QStringLiteral("New"));
    Settle(c);
    EXPECT_EQ(Titles(ReadFile("HistoryPlay.txt")->lines), QStringList{QStringLiteral("New")});
}

TEST_F(TitlesControllerTest, TitlesRecordedWhileTheStartupReadRunsAreKept) {
    WriteHistory({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")},
                 ListEncoding::Utf8Bom, {2});
    host.s.SaveHistoryCheck = 1;
    TitlesController c(host);
    c.readHistory();
    // The file has been read, but the lines have not reached the GUI thread yet.
    c.waitForFileWork();
    // These two entries are recorded before the read entries reach the list. They must be kept and
    // numbered after the three read ones.
    EXPECT_TRUE(Play(c, QStringLiteral("Fresh song")));
    EXPECT_TRUE(Play(c, QStringLiteral("Another one")));
    c.onFavouriteButtonClicked();  // marks the newest
    // Waits for any write queued by the recordings or the marking, so the file check below sees
    // its result.
    c.waitForFileWork();
    // Nothing has overwritten the older history in the meantime.
    EXPECT_EQ(Titles(ReadFile("HistoryPlay.txt")->lines),
              (QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}));

    // Delivering the read's lines puts the old entries in front of the new ones.
    Settle(c);
    const QStringList h = c.historyLines();
    EXPECT_EQ(Titles(h),
              (QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
                           QStringLiteral("Fresh song"), QStringLiteral("Another one")}));
    // Eleven lines: the heading plus five entries of two lines each.
    ASSERT_EQ(h.size(), 11);
    // Entry 2 keeps the marker it had in the file. The favourite clicked on the newest entry at
    // that time is now entry 5 after renumbering.
    EXPECT_TRUE(h.at(3).startsWith(QStringLiteral("2. >>\t")));
    EXPECT_TRUE(h.at(7).startsWith(QStringLiteral("4.\t")));
    EXPECT_TRUE(h.at(9).startsWith(QStringLiteral("5. >>\t")));
    const std::optional<ListFile> file = ReadFile("HistoryPlay.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->lines, h);
    EXPECT_EQ(file->encoding, ListEncoding::Utf8Bom);
    // The renumbered entry counts as marked already.
    c.onFavouriteButtonClicked();
    EXPECT_EQ(c.historyLines(), h);
}

TEST_F(TitlesControllerTest, EndingDuringTheStartupReadStillWritesEverything) {
    WriteHistory({QStringLiteral("One"), QStringLiteral("Two")}, ListEncoding::Ansi);
    host.s.SaveHistoryCheck = 1;
    {
        TitlesController c(host);
        c.readHistory();
        // The controller is destroyed without settling, so its end has to merge the undelivered
        // read with the new entry and write both.
        EXPECT_TRUE(Play(c, QStringLiteral("Fresh song")));
    }  // the read's lines never reached the GUI thread
    const std::optional<ListFile> file = ReadFile("HistoryPlay.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(Titles(file->lines), (QStringList{QStringLiteral("One"), QStringLiteral("Two"),
                                                QStringLiteral("Fresh song")}));
    // Numbered 3: the entry recorded before the merge was renumbered on the way out.
    EXPECT_TRUE(file->lines.at(5).startsWith(QStringLiteral("3.\t")));
}

TEST_F(TitlesControllerTest, ClearedHistoryIgnoresAReadStillRunning) {
    WriteHistory({QStringLiteral("Old")}, ListEncoding::Ansi);
    host.s.SaveHistoryCheck = 1;
    TitlesController c(host);
    c.readHistory();
    c.waitForFileWork();
    // The read has finished but its lines are not yet delivered. Settle then delivers them after
    // the clear, and they must be dropped.
    c.ClearHistory();
    Settle(c);
    EXPECT_EQ(c.historyLines(), QStringList{HistoryHeading});
    EXPECT_EQ(ReadFile("HistoryPlay.txt")->lines, QStringList{HistoryHeading});
    // With no entry left to mark, the favourite button goes off.
    EXPECT_FALSE(host.favouriteEnabled);
}

TEST_F(TitlesControllerTest, MarkingAFavouriteOnceAndBuildingBestTxt) {
    TitlesController c(host);
    c.onFavouriteButtonClicked();  // no entry yet: nothing changes
    EXPECT_EQ(c.historyLines(), QStringList{HistoryHeading});

    Play(c, QStringLiteral("Song"));
    // The shown text differs from the recorded title; marking writes the shown one into the
    // entry's title line.
    host.shown = QStringLiteral("Song!");
    EXPECT_TRUE(host.favouriteEnabled);
    c.onFavouriteButtonClicked();
    EXPECT_FALSE(host.favouriteEnabled);
    const QStringList once = c.historyLines();
    EXPECT_TRUE(IsMarkedHeader(once.at(1)));
    EXPECT_EQ(once.at(2), QStringLiteral("\tSong!"));
    // Turned back on by hand to stand for the keyboard command arriving while the button is off.
    // The second mark must change nothing and leave the button off.
    host.favouriteEnabled = true;
    c.onFavouriteButtonClicked();  // the keyboard command after the button
    EXPECT_EQ(c.historyLines(), once);
    EXPECT_FALSE(host.favouriteEnabled);
    // The same title again: the entry is marked, so the button stays off.
    EXPECT_FALSE(Play(c, QStringLiteral("Song")));
    EXPECT_FALSE(host.favouriteEnabled);

    Play(c, QStringLiteral("Other"));
    // Best.txt is built from the marked entries, numbered from 1, written, and then opened through
    // the host.
    c.openFavourites();
    Settle(c);
    const std::optional<ListFile> best = ReadFile("Best.txt");
    ASSERT_TRUE(best);
    EXPECT_EQ(best->encoding, ListEncoding::Ansi);
    EXPECT_EQ(best->lines, (QStringList{FavouritesHeading, QStringLiteral("1.\tSong!")}));
    EXPECT_EQ(c.favouritesLines(), best->lines);
    EXPECT_EQ(host.opened, QStringList{FilePath("Best.txt")});
}

TEST_F(TitlesControllerTest, BestTxtIsRebuiltFromTheHistoryFile) {
    TitlesController c(host);
    QStringList titles;
    for (int n = 1; n <= 8; ++n) titles << QStringLiteral("T%1").arg(n);
    // Entries 3 and 7 are marked, so Best.txt numbers them 1 and 2 in history order.
    WriteHistory(titles, ListEncoding::Utf8Bom, {3, 7});
    c.openFavourites();
    Settle(c);
    EXPECT_EQ(ReadFile("Best.txt")->lines,
              (QStringList{FavouritesHeading, QStringLiteral("1.\tT3"), QStringLiteral("2.\tT7")}));
    QFile best(FilePath("Best.txt"));
    ASSERT_TRUE(best.open(QIODevice::ReadOnly));
    // The raw bytes must begin with the heading bytes and CRLF, with no byte-order mark. Best.txt
    // stays Ansi even though this history is UTF-8 with a BOM.
    EXPECT_TRUE(best.readAll().startsWith(QByteArray("\xC8\xE7\xE1\xF0\xE0\xED\xED\xEE\xE5:\r\n")));

    WriteHistory(titles, ListEncoding::Ansi);  // no markers: the heading alone, still opened
    c.openFavourites();
    Settle(c);
    EXPECT_EQ(ReadFile("Best.txt")->lines, QStringList{FavouritesHeading});
    EXPECT_EQ(host.opened.size(), 2);

    // With no history file, nothing is built and nothing is opened, so the opened count stays at
    // 2.
    QFile::remove(FilePath("HistoryPlay.txt"));
    QFile::remove(FilePath("Best.txt"));
    c.openFavourites();
    Settle(c);
    EXPECT_FALSE(QFile::exists(FilePath("Best.txt")));
    EXPECT_EQ(host.opened.size(), 2);
}

TEST_F(TitlesControllerTest, AutoMuteFollowsSilentWordsAndNeverLiftsAManualMute) {
    struct Step {
        enum Kind { Title, StationChange, UserToggle } kind;
        QString text;
        bool muted, autoMuted;
    };
    struct Case {
        const char* what;
        QList<Step> steps;
        int toggles;
        bool unmuteAtOnce;
    };
    // In the first case only the first silent title toggles the mute and the clean title toggles
    // it back, leaving unmuteAtOnce set. The station-change case ends with unmuteAtOnce clear.
    const Case cases[] = {
        {"advertisement and back within a station",
         {{Step::Title, QStringLiteral("Реклама на волне"), true, true},
          {Step::Title, QStringLiteral("Реклама снова"), true, true},
          {Step::Title, QStringLiteral("Artist - Song"), false, false}},
         2,
         true},
        {"lower-case word does not mute",
         {{Step::Title, QStringLiteral("реклама"), false, false}},
         0,
         false},
        {"manual mute stays",
         {{Step::UserToggle, {}, true, false},
          {Step::Title, QStringLiteral("Реклама"), true, false},
          {Step::Title, QStringLiteral("Song"), true, false}},
         1,
         false},
        {"station change un-mutes step by step on the buffering text",
         {{Step::Title, QStringLiteral("Реклама"), true, true},
          {Step::StationChange, QStringLiteral("Буферизация ... 0%"), false, false}},
         2,
         false},
        {"announced station name with a silent word mutes after buffering",
         {{Step::StationChange, QStringLiteral("Реклама FM"), true, true}},
         1,
         false},
        {"manual un-mute during an advertisement lasts until the next title",
         {{Step::Title, QStringLiteral("Реклама 1"), true, true},
          {Step::UserToggle, {}, false, false},
          {Step::Title, QStringLiteral("Реклама 2"), true, true}},
         3,
         false},
    };
    // Each case gets its own host and controller. The mute flags are checked after every title
    // step; the toggle count and unmuteAtOnce are checked once at the end.
    for (const Case& k : cases) {
        FakeHost h;
        h.folder = dir.path();
        TitlesController c(h);
        for (const Step& s : k.steps) {
            // User toggles go straight to the fake host, as the window's mute command would,
            // without the controller seeing them.
            if (s.kind == Step::UserToggle) {
                h.muteToggle();
                continue;
            }
            // stationJustStarted is true only on station-change steps; every other step counts as
            // a title within the same station.
            h.justStarted = s.kind == Step::StationChange;
            h.title = s.text;
            c.applyAutoMute();
            EXPECT_EQ(h.isMuted, s.muted) << k.what << ": " << s.text.toStdString();
            EXPECT_EQ(h.isAutoMuted, s.autoMuted) << k.what << ": " << s.text.toStdString();
        }
        EXPECT_EQ(h.toggles, k.toggles) << k.what;
        EXPECT_EQ(h.unmuteAtOnce, k.unmuteAtOnce) << k.what;
    }
}

TEST_F(TitlesControllerTest, WordListsAreReadOrCreatedFromTheDefaults) {
    TitlesController c(host);
    // With neither file present, both reads write the default lists into the data folder.
    c.readHistoryExclusions();
    c.readSilentWords();
    EXPECT_EQ(ReadFile("ExWords.inf")->lines, DefaultExWords());
    EXPECT_EQ(ReadFile("ExWords.inf")->encoding, ListEncoding::Ansi);
    EXPECT_EQ(ReadFile("SilentWords.inf")->lines, DefaultSilentWords());

    // An empty exclusion file excludes only blank and "-" titles; an empty line excludes
    // nothing; an empty silent-word file never mutes.
    ASSERT_TRUE(WriteListFile(FilePath("ExWords.inf"), {}, ListEncoding::Ansi));
    ASSERT_TRUE(WriteListFile(FilePath("SilentWords.inf"), {QString()}, ListEncoding::Utf8Bom));
    c.readHistoryExclusions();
    c.readSilentWords();
    EXPECT_TRUE(c.exclusionWords().isEmpty());
    host.title = QStringLiteral("Реклама");
    EXPECT_FALSE(c.isExcludedTitle());
    EXPECT_FALSE(c.hasSilentWord());
    c.applyAutoMute();
    EXPECT_EQ(host.toggles, 0);
    // Surrounding spaces don't matter: " - " counts as the bare dash, and the check also reports
    // its result to the host.
    host.title = QStringLiteral(" - ");
    EXPECT_TRUE(c.isExcludedTitle());
    EXPECT_TRUE(host.excluded);

    // The edit commands open each list file as text, in the order they are called.
    c.editHistoryExclusions();
    c.editSilentWords();
    EXPECT_EQ(host.opened, (QStringList{FilePath("ExWords.inf"), FilePath("SilentWords.inf")}));
}

TEST_F(TitlesControllerTest, HistoryItemAsksBeforeSavingIsSwitchedOff) {
    TitlesController c(host);
    host.s.SaveHistoryCheck = 1;
    host.answerYes = false;
    // Switching saving off asks first. A no keeps the setting, puts the item back to checked and
    // writes no settings.
    c.keepHistory(false);
    EXPECT_EQ(host.questions, 1);
    EXPECT_EQ(host.s.SaveHistoryCheck, 1);
    EXPECT_TRUE(host.historyChecked);
    EXPECT_FALSE(host.historyChanged);
    EXPECT_EQ(host.settingsWritten + host.settingsUpdated, 0);

    host.answerYes = true;
    c.keepHistory(false);
    EXPECT_EQ(host.s.SaveHistoryCheck, 0);
    EXPECT_TRUE(host.historyChanged);
    EXPECT_EQ(host.historyImage, 18);
    EXPECT_EQ(host.settingsWritten, 1);
    EXPECT_EQ(host.settingsUpdated, 1);

    // Switching back on asks again, as questions reaching 2 shows, and updates the settings once
    // more.
    c.keepHistory(true);
    EXPECT_EQ(host.s.SaveHistoryCheck, 1);
    EXPECT_EQ(host.questions, 2);
    EXPECT_EQ(host.settingsUpdated, 2);
}

TEST_F(TitlesControllerTest, OpenHistoryOnlyWhenTheFileExists) {
    TitlesController c(host);
    // No history file exists yet, so nothing is opened.
    c.openHistory();
    Settle(c);
    EXPECT_TRUE(host.opened.isEmpty());
    // Recording writes the file, after which openHistory opens it.
    Play(c, QStringLiteral("Song"));
    c.openHistory();
    Settle(c);
    EXPECT_EQ(host.opened, QStringList{FilePath("HistoryPlay.txt")});
}

TEST_F(TitlesControllerTest, CopyPutsTheTitleOnTheClipboard) {
    TitlesController c(host);
    QClipboard* cb = QGuiApplication::clipboard();
    // A known text is put on the clipboard first, so the test can see that an empty shown title
    // leaves it alone.
    cb->setText(QStringLiteral("before"));
    host.shown.clear();
    // Set but not used: copying takes the shown text, not the track title.
    host.title = QStringLiteral("ignored");
    c.copyTitle();
    EXPECT_EQ(cb->text(), QStringLiteral("before"));
    // The copy command is disabled after each attempt, whether or not anything was copied.
    EXPECT_EQ(host.copyDisabled, 1);
    host.shown = host.title = QStringLiteral("Иван - Песня");
    c.copyTitle();
    EXPECT_EQ(cb->text(), QStringLiteral("Иван - Песня"));
    EXPECT_EQ(host.copyDisabled, 2);
}

namespace {

// Bytes this process has handed to write() so far.
qint64 BytesWritten() {
    // Reads the kernel's per-process I/O counters. wchar is the total number of bytes passed to
    // write calls. Returns -1 when the file or the line is missing, and the tests assert against
    // that.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

qint64 FileSize(const QString& path) {
    return QFileInfo(path).size();
}

// Title n, far enough from every other for the repeat check: each of its four digits
// spelled as eight equal letters.
QString Distinct(int n) {
    // For example, 42 is padded to "0042", and each digit d becomes eight copies of 'a' + d,
    // giving aaaaaaaa aaaaaaaa eeeeeeee cccccccc after the prefix. This works for n up to 9999.
    QString t = QStringLiteral("Исполнитель - ");
    for (QChar d : QString::number(n).rightJustified(4, QLatin1Char('0')))
        t += QString(8, QChar('a' + d.digitValue())) + QLatin1Char(' ');
    // Trimming drops the space left after the last group.
    return t.trimmed();
}

}  // namespace

// Each new title adds its entry to the end of the file: what is written over a run grows with
// the entries, not with the entries times the file, whatever the file's encoding.
TEST_F(TitlesControllerTest, EachTitleWritesOnlyItsOwnEntry) {
    for (ListEncoding enc : {ListEncoding::Ansi, ListEncoding::Utf8Bom, ListEncoding::Utf16LeBom}) {
        SCOPED_TRACE(int(enc));
        WriteHistory({QStringLiteral("Старое"), QStringLiteral("Old two")}, enc);
        host.s.SaveHistoryCheck = 1;
        TitlesController c(host);
        c.readHistory();
        Settle(c);
        // Measured after settling, so the read and any write it caused fall outside the count.
        const qint64 before = BytesWritten();
        ASSERT_GE(before, 0);
        for (int n = 1; n <= 300; ++n) {
            ASSERT_TRUE(Play(c, Distinct(n)));
            c.waitForFileWork();  // every title written on its own: no gathering helps
        }
        const qint64 written = BytesWritten() - before;
        const qint64 size = FileSize(FilePath("HistoryPlay.txt"));
        // The first write of a run replaces the file whole, the others append.
        EXPECT_LT(written, 2 * size + 4096) << "file " << size;
        const std::optional<ListFile> file = ReadFile("HistoryPlay.txt");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->encoding, enc);
        EXPECT_EQ(file->lines, c.historyLines());
        // One heading plus two lines for each of the 2 read and 300 new entries.
        EXPECT_EQ(c.historyLines().size(), 1 + 2 * 302);
    }
}

// Titles that follow each other quickly are written together once they settle.
TEST_F(TitlesControllerTest, AFloodOfTitlesIsWrittenOnce) {
    TitlesController c(host);
    const qint64 before = BytesWritten();
    // No waiting between titles, so their writes can be gathered into one.
    for (int n = 1; n <= 200; ++n) ASSERT_TRUE(Play(c, Distinct(n)));
    const QString path = FilePath("HistoryPlay.txt");
    // The gathering delay passes in the event loop.
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
            const std::optional<ListFile> f = ReadListFile(path);
            return f && f->lines == c.historyLines();
        },
        10000));
    // The same bound as above: all 200 titles together cost about one file's worth of writing.
    EXPECT_LT(BytesWritten() - before, 2 * FileSize(path) + 4096);
}

// Where entries were changed or removed, or the file was changed by someone else, the file is
// replaced whole and again holds exactly the list.
TEST_F(TitlesControllerTest, ChangedEntriesAndAChangedFileRewriteTheFile) {
    TitlesController c(host);
    // Waits for queued file work before comparing the file with the list.
    const auto fileEqualsList = [&] {
        c.waitForFileWork();
        const std::optional<ListFile> f = ReadFile("HistoryPlay.txt");
        return f && f->lines == c.historyLines();
    };
    const auto appendToFile = [&](const QByteArray& bytes) {
        QFile f(FilePath("HistoryPlay.txt"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"entries added",
         [&] {
             EXPECT_TRUE(Play(c, Distinct(1)));
             EXPECT_TRUE(Play(c, Distinct(2)));
         }},
        {"newest entry marked", [&] { c.onFavouriteButtonClicked(); }},
        {"another added", [&] { EXPECT_TRUE(Play(c, Distinct(3))); }},
        {"a line added by someone else",
         [&] {
             c.waitForFileWork();
             // The stray line means the file no longer matches what the controller last wrote, so
             // the next entry must not simply be appended.
             appendToFile("stray line\r\n");
             EXPECT_TRUE(Play(c, Distinct(4)));
         }},
        {"the file replaced by someone else with the same size",
         [&] {
             c.waitForFileWork();
             QThread::msleep(50);  // an editor saves a moment later
             QByteArray bytes = EncodeListFile(c.historyLines(), ListEncoding::Ansi);
             // Index size-3 is the last character before the final CRLF. The file keeps the size
             // the controller wrote, so a size comparison alone would not see the change.
             bytes[bytes.size() - 3] = 'X';
             // Removed and created anew instead of being overwritten in place.
             QFile::remove(FilePath("HistoryPlay.txt"));
             QFile f(FilePath("HistoryPlay.txt"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(bytes);
             f.close();
             EXPECT_TRUE(Play(c, Distinct(5)));
         }},
        {"the file removed",
         [&] {
             c.waitForFileWork();
             QFile::remove(FilePath("HistoryPlay.txt"));
             EXPECT_TRUE(Play(c, Distinct(6)));
         }},
        {"cleared", [&] { c.ClearHistory(); }},
        {"added after clearing", [&] { EXPECT_TRUE(Play(c, Distinct(7))); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        EXPECT_TRUE(fileEqualsList());
    }
    // After the clear, only the entry added afterwards remains.
    EXPECT_EQ(Titles(c.historyLines()), QStringList{Distinct(7)});
}

// The end writes what was still being gathered.
TEST_F(TitlesControllerTest, TheEndWritesTheGatheredTitles) {
    QStringList lines;
    {
        TitlesController c(host);
        Play(c, Distinct(1));
        // The first title is written on its own; the next two are still being gathered when the
        // controller is destroyed.
        c.waitForFileWork();
        Play(c, Distinct(2));
        Play(c, Distinct(3));
        lines = c.historyLines();
    }
    // Only destroying the controller can have written the last two entries.
    EXPECT_EQ(ReadFile("HistoryPlay.txt")->lines, lines);
    EXPECT_EQ(Titles(lines), (QStringList{Distinct(1), Distinct(2), Distinct(3)}));
}
