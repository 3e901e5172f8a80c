#include "titles/titles_controller.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>

#include "titles/clipboard.h"
#include "titles/title_logic.h"

namespace titles {

namespace {

const QString kHistoryFile = QStringLiteral("HistoryPlay.txt");
const QString kExWordsFile = QStringLiteral("ExWords.inf");
const QString kSilentWordsFile = QStringLiteral("SilentWords.inf");
const QString kBestFile = QStringLiteral("Best.txt");

const QString kWarningCaption = QStringLiteral(" Внимание!");
const QString kDisableHistoryText = QStringLiteral(
    "Вы действительно хотите отключить сохранение истории?\rПри этом избранное также будет "
    "очищено!");

bool StartsWithNumberAndDot(const QString& line) {
    qsizetype n = 0;
    while (n < line.size() && line.at(n).unicode() >= '0' && line.at(n).unicode() <= '9') ++n;
    return n > 0 && n < line.size() && line.at(n) == QLatin1Char('.');
}

}  // namespace

TitlesController::TitlesController(TitlesHost& host)
    : host_(host),
      history_{HistoryHeading},
      exWords_(DefaultExWords()),
      silentWords_(DefaultSilentWords()) {
    historyWriteTimer_.setSingleShot(true);
    historyWriteTimer_.setInterval(kHistoryWriteDelayMs);
    QObject::connect(&historyWriteTimer_, &QTimer::timeout, &guiContext_,
                     [this] { flushHistory(); });
}

TitlesController::~TitlesController() {
    flushHistory();
    // A history read whose lines never reached the GUI thread (the program ends right after
    // its start) still must not lose the entries recorded meanwhile: apply it here.
    if (historyReadsInFlight_ > 0 && historyWriteHeld_) {
        worker_.waitIdle();
        historyReadsInFlight_ = 1;
        historyWriteHeld_ = false;
        applyHistoryRead(ReadListFile(lastReadPath_), lastReadBaseline_, lastReadEpoch_);
        writeHistoryTo(lastReadPath_);
    }
}

QString TitlesController::historyPath() const {
    return QDir(host_.dataFolder()).filePath(kHistoryFile);
}
QString TitlesController::exWordsPath() const {
    return QDir(host_.dataFolder()).filePath(kExWordsFile);
}
QString TitlesController::silentWordsPath() const {
    return QDir(host_.dataFolder()).filePath(kSilentWordsFile);
}
QString TitlesController::bestPath() const {
    return QDir(host_.dataFolder()).filePath(kBestFile);
}

void TitlesController::postToGui(std::function<void()> call) {
    QMetaObject::invokeMethod(&guiContext_, std::move(call), Qt::QueuedConnection);
}

// ---- Repeat detection and listening history --------------------------------------------

bool TitlesController::isExcludedTitle() {
    const bool excluded = IsExcludedText(host_.trackTitle(), exWords_);
    host_.setExcludedTitle(excluded);
    return excluded;
}

bool TitlesController::isRepeatTitle() {
    bool answer = true;
    host_.setFavouriteButtonEnabled(false);
    host_.setPlayTimeRunning(false);
    const Settings& s = host_.settings();
    if (IsDifferentTitle(s.TypeCompare, s.LevenIndexMax, host_.trackTitle(), history_)) {
        if (!isExcludedTitle()) answer = false;
        updateFavouriteAndPlayTime();
    }
    // The newest entry may still be marked as a favourite from an earlier press.
    if (!isExcludedTitle()) {
        const bool marked =
            history_.size() >= 3 && IsMarkedHeader(history_.at(history_.size() - 2));
        if (!marked) host_.setFavouriteButtonEnabled(true);
        host_.setPlayTimeRunning(true);
    }
    return answer;
}

void TitlesController::updateHistoryCounter() {
    historyCounter_ = HistoryNumberFor(static_cast<int>(history_.size()));
}

void TitlesController::updateFavouriteAndPlayTime() {
    if (isExcludedTitle()) {
        host_.setFavouriteButtonEnabled(false);
        host_.setPlayTimeRunning(false);
        host_.resetPlayTimeCaption();
    } else {
        host_.setFavouriteButtonEnabled(true);
        host_.setPlayTimeRunning(true);
    }
}

void TitlesController::AppendHistoryEntry(const QString& station, const QDateTime& when) {
    // Like a text list, the entry's text is split at line breaks: a station text or a title
    // that holds one takes more than two lines, here as in the file read back later.
    const QString entry = HistoryHeader(historyCounter_, HistoryDateTime(when), station) +
                          QStringLiteral("\r\n") + HistoryTitleLine(host_.trackTitle());
    history_.append(SplitListLines(entry));
}

bool TitlesController::RecordTitle(const QString& station, const QDateTime& when) {
    if (isRepeatTitle()) return false;
    updateHistoryCounter();
    AppendHistoryEntry(station, when);
    writeHistory();
    return true;
}

void TitlesController::readWordList(const QString& path, QStringList& words,
                                    ListEncoding& encoding) {
    if (std::optional<ListFile> f = ReadListFile(path)) {
        words = f->lines;
        encoding = f->encoding;
    } else {
        WriteListFile(path, words, encoding);  // failures stay silent
    }
}

void TitlesController::readHistoryExclusions() {
    readWordList(exWordsPath(), exWords_, exWordsEncoding_);
}

void TitlesController::readHistory() {
    if (host_.settings().SaveHistoryCheck != 1) return;
    // The read must see the entries recorded so far: the lines it brings replace the list.
    flushHistory();
    ++historyReadsInFlight_;
    const qsizetype baseline = history_.size();
    const quint64 epoch = historyClearEpoch_;
    lastReadPath_ = historyPath();
    lastReadBaseline_ = baseline;
    lastReadEpoch_ = epoch;
    worker_.post([this, path = lastReadPath_, baseline, epoch] {
        std::optional<ListFile> read = ReadListFile(path);
        postToGui([this, read = std::move(read), baseline, epoch]() mutable {
            applyHistoryRead(std::move(read), baseline, epoch);
        });
    });
}

void TitlesController::applyHistoryRead(std::optional<ListFile> read, qsizetype baseline,
                                        quint64 epoch) {
    --historyReadsInFlight_;
    // A history cleared after the read began stays cleared; a missing file changes nothing.
    if (read && epoch == historyClearEpoch_) {
        QStringList merged = std::move(read->lines);
        if (merged.isEmpty()) merged.append(HistoryHeading);
        // Entries recorded while the file was read follow the file's entries.
        const QStringList fresh =
            baseline < history_.size() ? history_.mid(baseline) : QStringList{};
        for (const QString& line : fresh) {
            if (StartsWithNumberAndDot(line)) {
                const QString renumbered =
                    RenumberHeader(line, HistoryNumberFor(static_cast<int>(merged.size())));
                if (line == lastMarkedHeader_) lastMarkedHeader_ = renumbered;
                merged.append(renumbered);
            } else {
                merged.append(line);
            }
        }
        history_ = std::move(merged);
        historyEncoding_ = read->encoding;
    }
    updateHistoryCounter();
    if (historyReadsInFlight_ == 0 && historyWriteHeld_) {
        historyWriteHeld_ = false;
        writeHistory();
    }
}

void TitlesController::writeHistory() {
    if (historyReadsInFlight_ > 0) {
        // Writing now would replace the older history on disk with the entries of this run.
        historyWriteHeld_ = true;
        return;
    }
    historyWritePending_ = true;
    if (!historyWriteTimer_.isActive()) historyWriteTimer_.start();
}

void TitlesController::flushHistory() {
    historyWriteTimer_.stop();
    if (!historyWritePending_) return;
    historyWritePending_ = false;
    writeHistoryTo(historyPath());
}

void TitlesController::writeHistoryTo(const QString& path) {
    worker_.post([this, path, lines = history_, encoding = historyEncoding_] {
        // Failures stay silent; the old file stays.
        historyWriter_.write(path, lines, encoding);
    });
}

void TitlesController::ClearHistory() {
    history_ = QStringList{HistoryHeading};
    ++historyClearEpoch_;
    lastMarkedHeader_.clear();
    host_.setFavouriteButtonEnabled(false);
    writeHistory();
}

void TitlesController::openHistory() {
    // Opened after the writes queued so far, so the editor shows the newest entries.
    flushHistory();
    worker_.post([this, path = historyPath()] {
        if (QFile::exists(path)) postToGui([this, path] { host_.openAsText(path); });
    });
}

void TitlesController::keepHistory(bool nowChecked) {
    host_.setHistorySettingChanged(true);
    Settings& s = host_.settings();
    if (nowChecked) {
        s.SaveHistoryCheck = 1;
    } else if (host_.askYesNo(kWarningCaption, kDisableHistoryText)) {
        s.SaveHistoryCheck = 0;
    } else {
        host_.setHistoryItemChecked(true);
        host_.setHistorySettingChanged(false);
        return;
    }
    host_.setHistoryItemImage(
        s.SaveHistoryCheck == 1 && host_.systemVersion() == QLatin1String("XP") ? 21 : 18);
    host_.writeSettings();
    host_.updateSettings();
}

void TitlesController::editHistoryExclusions() {
    const QString path = exWordsPath();
    if (QFile::exists(path)) host_.openAsText(path);
}

// ---- Advertisement auto-mute -------------------------------------------------------------

bool TitlesController::hasSilentWord() const {
    return HasSilentWordText(host_.trackTitle(), silentWords_);
}

void TitlesController::applyAutoMute() {
    if (hasSilentWord() && !host_.muted()) {
        host_.setAutoMuted(true);
        host_.muteToggle();
    }
    if (!hasSilentWord() && host_.autoMuted()) {
        host_.setAutoMuted(false);
        // Within one station the slider comes back at once; after a station change the
        // volume rises step by step.
        host_.setUnmuteAtOnce(!host_.stationJustStarted());
        host_.muteToggle();
    }
}

void TitlesController::readSilentWords() {
    readWordList(silentWordsPath(), silentWords_, silentWordsEncoding_);
}

void TitlesController::editSilentWords() {
    const QString path = silentWordsPath();
    if (QFile::exists(path)) host_.openAsText(path);
}

// ---- Favourites and copy ------------------------------------------------------------------

void TitlesController::markFavourite() {
    // Without an entry there is nothing to mark.
    if (history_.size() < 3) {
        host_.setFavouriteButtonEnabled(false);
        return;
    }
    const qsizetype headerAt = history_.size() - 2;
    const QString header = history_.at(headerAt);
    // A second marking of the same entry (button, then keyboard) only disables the button.
    if (header == lastMarkedHeader_ || IsMarkedHeader(header)) {
        host_.setFavouriteButtonEnabled(false);
        return;
    }
    const QString marked = MarkHeader(header);
    history_[headerAt] = marked;
    history_[headerAt + 1] = HistoryTitleLine(host_.shownTitle());
    lastMarkedHeader_ = marked;
    writeHistory();
    host_.setFavouriteButtonEnabled(false);
}

void TitlesController::openFavourites() {
    favourites_ = QStringList{FavouritesHeading};
    collectFavourites();
}

void TitlesController::collectFavourites() {
    // Queued behind the history writes asked for so far: it reads what they wrote.
    flushHistory();
    worker_.post([this, path = historyPath()] {
        const std::optional<ListFile> history = ReadListFile(path);
        if (!history) return;  // no history: no Best.txt, nothing opened
        postToGui([this, fav = BuildFavourites(history->lines)] {
            favourites_ = fav;
            writeFavourites();
        });
    });
}

void TitlesController::writeFavourites() {
    worker_.post([this, path = bestPath(), lines = favourites_] {
        WriteListFile(path, lines, ListEncoding::Ansi);
        if (QFile::exists(path)) postToGui([this, path] { host_.openAsText(path); });
    });
}

void TitlesController::copyTitle() {
    if (!host_.shownTitle().isEmpty()) copyToClipboard(host_.trackTitle());
    host_.disableCopyCommand();
}

}  // namespace titles
