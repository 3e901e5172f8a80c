#pragma once
// The window's track-title duties after a title has been shown: repeat detection and the
// listening history (HistoryPlay.txt, ExWords.inf), the advertisement auto-mute
// (SilentWords.inf), favourites (Best.txt) and the copy command.
//
// Threads: every member function runs on the GUI thread, which owns the four lists
// (history, favourites, exclusion words, silent words). File work of the history and the
// favourites runs as jobs of one lower-priority FileWorker: a job gets copies of the lines
// it writes, jobs run one at a time in order, and what a job reads comes back to the GUI
// thread as a queued call. Files are replaced atomically, except that new history entries
// are added at the end of HistoryPlay.txt (HistoryWriter).
//
// History writes are gathered for a moment (kHistoryWriteDelayMs) and then write the list
// as it is by then, so a station that changes its title every few hundred milliseconds
// costs one write a second, not one per title. Anything that reads or opens the file, and
// the end of the controller, write what is waiting first.
//
// The history read at start runs while titles may already be recorded: entries recorded
// meanwhile are kept after the lines read (renumbered to follow them), and their file
// writes are held back until the read has been applied, so the file on disk never loses
// the older history.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

#include "titles/file_worker.h"
#include "titles/history_writer.h"
#include "titles/list_file.h"
#include "titles/titles_host.h"

namespace titles {

// How long history changes are gathered before the file is written.
constexpr int kHistoryWriteDelayMs = 1000;

class TitlesController {
public:
    explicit TitlesController(TitlesHost& host);
    // Finishes every queued file write before it returns; a history read still on its way
    // to the GUI thread is applied first, so entries recorded during it are written.
    ~TitlesController();
    TitlesController(const TitlesController&) = delete;
    TitlesController& operator=(const TitlesController&) = delete;

    // ---- Repeat detection and listening history -----------------------------------------
    // The current trackTitle holds an exclusion word, or is blank or "-". Also stores the
    // answer in the window's isExcludedTitle.
    bool isExcludedTitle();
    // True: do not record (repeat, excluded, or a comparison mode that never records).
    // Also sets the favourites button and the play-time timer.
    bool isRepeatTitle();
    // HistoryCounter := line count of the history / 2, rounded up, at least 1.
    void updateHistoryCounter();
    int HistoryCounter() const { return historyCounter_; }
    // Favourites button and play time after a title judged new.
    void updateFavouriteAndPlayTime();
    // Appends the entry of the current trackTitle with number HistoryCounter, the time
    // `when` and the station text S.
    void AppendHistoryEntry(const QString& station,
                            const QDateTime& when = QDateTime::currentDateTime());
    // The notification handler's recording step for a title: isRepeatTitle, and when the
    // title is new updateHistoryCounter, AppendHistoryEntry and writeHistory. True when recorded
    // (the caller then restarts the play time, TitleStartTime := now).
    bool RecordTitle(const QString& station, const QDateTime& when = QDateTime::currentDateTime());

    // Reads ExWords.inf into the exclusion list; writes the current list when it cannot.
    void readHistoryExclusions();
    // Starts reading HistoryPlay.txt when history saving is on (settings.SaveHistoryCheck).
    void readHistory();
    // Asks for HistoryPlay.txt to follow the history list: written kHistoryWriteDelayMs
    // later with the list as it is then (together with every change made meanwhile).
    void writeHistory();
    // Queues the write that writeHistory left waiting, at once.
    void flushHistory();
    // Empties the history to its heading, disables the favourites button and writes the
    // file: the settings re-read does this when history saving was just switched off.
    void ClearHistory();

    void openHistory();  // "Открыть историю" (item openHistoryAction, Ctrl+J)
    void keepHistory(bool nowChecked);  // "Сохранять историю"; the item has toggled itself
    void editHistoryExclusions();  // "Исключения" of the history: ExWords.inf

    // ---- Advertisement auto-mute -------------------------------------------------------
    bool hasSilentWord() const;
    // Mutes while trackTitle holds a silent word, un-mutes an automatic mute after it.
    void applyAutoMute();
    // Reads SilentWords.inf; writes the current list when it cannot.
    void readSilentWords();
    void editSilentWords();  // "Исключения" for the auto-mute: SilentWords.inf

    // ---- Favourites and copy -----------------------------------------------------------
    void markFavourite();  // marks the newest history entry as a favourite
    void onFavouriteButtonClicked() { markFavourite(); }
    void openFavourites();  // "Избранное": rebuild Best.txt from the history and open it
    void collectFavourites();  // builds the favourites from HistoryPlay.txt, then writeFavourites
    void writeFavourites();    // writes Best.txt and opens it
    void copyTitle();          // "Копировать": the current title to the clipboard

    // ---- Inspection (GUI thread) -------------------------------------------------------
    const QStringList& historyLines() const { return history_; }
    const QStringList& favouritesLines() const { return favourites_; }
    const QStringList& exclusionWords() const { return exWords_; }
    const QStringList& silentWords() const { return silentWords_; }
    QString historyPath() const;
    QString exWordsPath() const;
    QString silentWordsPath() const;
    QString bestPath() const;
    // Writes a waiting history at once, then blocks until every file job queued so far has
    // run. Results they hand back to the GUI thread are delivered by its event loop
    // afterwards.
    void waitForFileWork() {
        flushHistory();
        worker_.waitIdle();
    }

private:
    void postToGui(std::function<void()> call);
    void applyHistoryRead(std::optional<ListFile> read, qsizetype baseline, quint64 epoch);
    void writeHistoryTo(const QString& path);
    void readWordList(const QString& path, QStringList& words, ListEncoding& encoding);

    TitlesHost& host_;

    // GUI-thread state.
    QStringList history_;  // heading, then two lines per entry
    ListEncoding historyEncoding_ = ListEncoding::Ansi;
    int historyCounter_ = 0;            // HistoryCounter
    int historyReadsInFlight_ = 0;      // history reads not yet applied
    bool historyWriteHeld_ = false;     // a write was asked for while a read ran
    bool historyWritePending_ = false;  // a write waits for historyWriteTimer_
    QTimer historyWriteTimer_;
    quint64 historyClearEpoch_ = 0;   // counts ClearHistory calls
    QString lastReadPath_;            // the newest history read: file, line count and
    qsizetype lastReadBaseline_ = 0;  // clear count at its start
    quint64 lastReadEpoch_ = 0;
    QString lastMarkedHeader_;  // LastMarkedHeader
    QStringList favourites_;
    QStringList exWords_;
    ListEncoding exWordsEncoding_ = ListEncoding::Ansi;
    QStringList silentWords_;
    ListEncoding silentWordsEncoding_ = ListEncoding::Ansi;

    QObject guiContext_;           // lives on the GUI thread; target of the queued calls of jobs
    HistoryWriter historyWriter_;  // used by the worker's jobs only
    FileWorker worker_;            // declared last: drained and joined before the rest goes
};

}  // namespace titles
