#pragma once
// Keeps HistoryPlay.txt equal to the history list at a cost that follows what changed. The
// list mostly grows at its end (a new entry per title), so a write whose list only adds lines
// to what this writer last put into the file appends them and syncs the file; any other
// change (an entry marked or removed, a cleared list, another encoding, another file, a file
// someone else has changed since) replaces the file whole, atomically. An append is one
// write of whole lines: a process killed at any moment leaves the file as it was before or
// after it, and a failed append is cut off again.
//
// Used on one thread only (the file worker's).
#include <QString>
#include <QStringList>
#include <optional>

#include "titles/list_file.h"

namespace titles {

class HistoryWriter {
public:
    // Makes the file at `path` hold `lines` in `encoding`. False when it could not; the file
    // then holds what it held before, and the next write replaces it whole.
    bool write(const QString& path, const QStringList& lines, ListEncoding encoding);

    // The file's identity, size and time of change.
    struct FileId {
        quint64 device = 0, inode = 0;
        qint64 size = 0, changedNs = 0;
        bool operator==(const FileId&) const = default;
    };

private:
    // What this writer knows the file to hold: its lines and encoding, and the file as it was
    // right after the write, which tells whether anyone changed it since.
    struct Written {
        QString path;
        QStringList lines;
        ListEncoding encoding = ListEncoding::Ansi;
        FileId file;
    };

    bool rewrite(const QString& path, const QStringList& lines, ListEncoding encoding);
    // The lines after written_'s, when `lines` only adds to them in the same file.
    std::optional<QStringList> addedLines(const QString& path, const QStringList& lines,
                                          ListEncoding encoding) const;
    bool append(const QByteArray& bytes);
    static std::optional<FileId> idOf(int fd);
    static std::optional<FileId> idOf(const QString& path);

    std::optional<Written> written_;
};

}  // namespace titles
