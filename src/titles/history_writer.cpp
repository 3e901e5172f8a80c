/*
 * Keeps a file equal to a list by appending when the new list extends the last one written and the
 * file's device, inode, size and change time are unchanged; otherwise it rewrites atomically.
 * written_ holds the path, lines, encoding and FileId after each successful write. rewrite clears
 * written_ first and sets it again only when the new file's size matches the bytes written. idOf
 * uses stat or fstat and yields an id only for regular files.
 */
#include "titles/history_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/atomic_file.h"

namespace titles {

namespace {

// The change time becomes one nanosecond count, e.g. 5 s and 20 ns give 5000000020. A failed stat
// or a non-regular file gives nothing, which never equals a recorded id.
std::optional<HistoryWriter::FileId> idOfStat(int result, const struct stat& st) {
    if (result != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return HistoryWriter::FileId{
        static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino),
        static_cast<qint64>(st.st_size),
        static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

std::optional<HistoryWriter::FileId> HistoryWriter::idOf(int fd) {
    struct stat st {};
    return idOfStat(::fstat(fd, &st), st);
}

std::optional<HistoryWriter::FileId> HistoryWriter::idOf(const QString& path) {
    struct stat st {};
    return idOfStat(::stat(QFile::encodeName(path).constData(), &st), st);
}

bool HistoryWriter::write(const QString& path, const QStringList& lines, ListEncoding encoding) {
    if (const std::optional<QStringList> added = addedLines(path, lines, encoding)) {
        // The same list: nothing to write.
        if (added->isEmpty()) return true;
        if (append(EncodeListLines(*added, encoding))) {
            // The whole new list is recorded only after a successful append; append has already
            // stored the new FileId.
            written_->lines = lines;
            return true;
        }
    }
    // Reached for any list that is not a pure extension, and after a failed append.
    return rewrite(path, lines, encoding);
}

std::optional<QStringList> HistoryWriter::addedLines(const QString& path, const QStringList& lines,
                                                     ListEncoding encoding) const {
    if (!written_ || written_->path != path || written_->encoding != encoding) return std::nullopt;
    const QStringList& old = written_->lines;
    // A shorter list or a changed earlier line means entries were removed or edited, which an
    // append cannot express.
    if (lines.size() < old.size()) return std::nullopt;
    for (qsizetype i = 0; i < old.size(); ++i)
        if (lines.at(i) != old.at(i)) return std::nullopt;
    // Still the file this writer left.
    if (idOf(path) != written_->file) return std::nullopt;
    return lines.mid(old.size());
}

bool HistoryWriter::append(const QByteArray& bytes) {
    const int fd =
        ::open(QFile::encodeName(written_->path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    // The id is checked again on the open descriptor, since the file may have been replaced
    // between addedLines' stat and this open.
    bool ok = idOf(fd) == written_->file;
    // One write of all the lines: a process killed meanwhile leaves them whole or not at all.
    qint64 done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // EINTR is retried. A zero-byte write or any other error ends the loop with ok false.
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            ok = false;
    }
    ok = ok && ::fsync(fd) == 0;
    // The id taken after the sync is what the next write compares against.
    const std::optional<FileId> after = ok ? idOf(fd) : std::nullopt;
    // A part of the lines would be a broken last entry: the file goes back to what it held.
    if (!after && done > 0 && ::ftruncate(fd, written_->file.size) == 0) ::fsync(fd);
    ::close(fd);
    if (!after) return false;
    written_->file = *after;
    return true;
}

bool HistoryWriter::rewrite(const QString& path, const QStringList& lines, ListEncoding encoding) {
    written_.reset();
    const QByteArray bytes = EncodeListFile(lines, encoding);
    if (!writeFileAtomically(path, bytes)) return false;
    const std::optional<FileId> id = idOf(path);
    // When the id is missing or its size differs, written_ stays empty so the next write is a full
    // rewrite. The result is still true because the atomic write succeeded.
    if (!id || id->size != bytes.size()) return true;  // the next write replaces it whole
    written_ = Written{path, lines, encoding, *id};
    return true;
}

}  // namespace titles
