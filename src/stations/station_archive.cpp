/*
 * Reads MyStations.inf into a list of entries, creating it from the built-in resource text when it
 * is missing, and hands that list to the GUI-side StationArchive. read() runs createAndRead on a
 * worker thread and posts the result back as a queued call to takeOver, which applies it and emits
 * readFinished; readNow does the same read and apply on the calling thread. running_ counts reads
 * started but not yet taken over, and threads_ holds guarded pointers so the destructor can wait
 * for any thread still alive.
 */
#include "stations/station_archive.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <optional>

#include "platform/atomic_file.h"

namespace archive {

QByteArray defaultText() {
    QFile f(QStringLiteral(":/text/MyStations.inf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString filePath(const QString& dataFolder) {
    return dataFolder + QStringLiteral("MyStations.inf");
}

// Each CR, LF or CR LF pair ends one line, so "a\r\nb\n" gives "a" and "b": after the last end,
// start equals n and nothing more is added. Empty lines between others stay as empty entries.
QList<QByteArray> entries(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        lines.append(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(bytes.mid(start));
    if (lines.size() <= HeaderLines) return {};
    return lines.mid(HeaderLines);
}

namespace {

// The file's bytes, at most MaxFileBytes of them; nothing for anything but a regular file,
// whose read could block or never end.
std::optional<QByteArray> readBounded(const QString& path) {
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.read(MaxFileBytes);
}

}  // namespace

ReadResult createAndRead(const QString& path) {
    ReadResult r;
    // Only existence is checked, so an existing but unreadable file is not rewritten. A failed
    // write is not reported; the read that follows then gives no entries.
    if (!QFileInfo::exists(path)) {
        r.created = true;
        writeFileAtomically(path, defaultText());
    }
    if (const std::optional<QByteArray> bytes = readBounded(path)) r.entries = entries(*bytes);
    return r;
}

QByteArray peekLastLink(const QString& path) {
    const std::optional<QByteArray> bytes =
        QFileInfo::exists(path) ? readBounded(path) : std::optional<QByteArray>(defaultText());
    if (!bytes) return {};
    const QList<QByteArray> links = entries(*bytes);
    return links.isEmpty() ? QByteArray() : links.last();
}

}  // namespace archive

StationArchive::StationArchive(QObject* parent) : QObject(parent) {}

StationArchive::~StationArchive() {
    for (const QPointer<QThread>& t : threads_)
        if (t) t->wait();
}

void StationArchive::read(const QString& dataFolder, bool play) {
    const QString path = archive::filePath(dataFolder);
    if (!QFileInfo::exists(path)) emit fileMissing();
    // Counted before the thread starts, so isReading() is true at once; only takeOver counts it
    // down.
    ++running_;
    QThread* t = QThread::create([this, path, play] {
        const archive::ReadResult result = archive::createAndRead(path);
        // The object outlives the thread (its destructor waits), so the queued call is
        // safe to post; it runs on the GUI thread.
        QMetaObject::invokeMethod(
            this, [this, result, play] { takeOver(result, play); }, Qt::QueuedConnection);
    });
    t->setParent(this);
    connect(t, &QThread::finished, t, &QObject::deleteLater);
    // Finished threads delete themselves and their QPointers turn null; those are dropped here so
    // the list does not grow with every read.
    threads_.removeAll(nullptr);
    threads_.append(t);
    t->start(QThread::LowPriority);
}

void StationArchive::readNow(const QString& dataFolder) {
    apply(archive::createAndRead(archive::filePath(dataFolder)));
}

void StationArchive::takeOver(const archive::ReadResult& result, bool play) {
    --running_;
    apply(result);
    emit readFinished(play);
}

void StationArchive::apply(const archive::ReadResult& result) {
    // A file of the header alone leaves the list as it was.
    if (!result.entries.isEmpty()) links_ = result.entries;
    // Cleared even when an empty result left the old list in place.
    reloadPending_ = false;
}
