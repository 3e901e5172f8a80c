#include "stations/station_archive.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "platform/atomic_file.h"

namespace archive {

QByteArray defaultText() {
    QFile f(QStringLiteral(":/text/MyStations.inf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString filePath(const QString& dataFolder) {
    return dataFolder + QStringLiteral("MyStations.inf");
}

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

ReadResult createAndRead(const QString& path) {
    ReadResult r;
    if (!QFileInfo::exists(path)) {
        r.created = true;
        writeFileAtomically(path, defaultText());
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return r;
    r.entries = entries(f.readAll());
    return r;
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
    threads_.removeAll(nullptr);
    threads_.append(t);
    t->start(QThread::LowPriority);
}

void StationArchive::takeOver(const archive::ReadResult& result, bool play) {
    --running_;
    // A file of the header alone leaves the list as it was.
    if (!result.entries.isEmpty()) links_ = result.entries;
    reloadPending_ = false;
    emit readFinished(play);
}
