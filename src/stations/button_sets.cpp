/*
 * Packs the button files 0.ini to 19.ini of the data folder's StationsBtn folder into a ZIP
 * archive, keeps numbered backup copies of that archive, and installs a set read from an archive.
 * Reading goes through readRegularFile, with limits on each entry and on the total. Installing
 * builds a new sibling folder that holds the old folder's other contents plus the set's entries.
 * It then packs the current files as a backup and swaps the new folder in with replaceFolder, so
 * the target is never seen half written. Errors come back as text through an optional QString
 * pointer.
 */
#include "stations/button_sets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/atomic_file.h"

namespace buttonsets {

namespace {

// The button files are named 0.ini to 19.ini.
constexpr int ButtonCount = 20;
// More entries than a set can hold are not looked at.
constexpr zip_int64_t MaxEntries = 256;

QString zipErrorText(zip_error_t* e) {
    return QString::fromLocal8Bit(zip_error_strerror(e));
}

// A null pointer is allowed: the caller then gets only the result, without the text.
void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

// A name that stays inside the folder it is written to: no folder part, no "." or "..",
// no drive, no control characters.
bool isPlainFileName(const QString& name) {
    // A name that is only dots beyond "." and "..", such as "...", still passes.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.unicode() < 0x20)
            return false;
    return true;
}

QString systemError() {
    return QString::fromLocal8Bit(strerror(errno));
}

// Returns false, so a caller can write `return systemFailure(error);`. It must run before any
// other call changes errno.
bool systemFailure(QString* error) {
    setError(error, systemError());
    return false;
}

// Closes the descriptor when the scope ends, on every return path; -1 is never closed.
class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() {
        if (fd_ >= 0) ::close(fd_);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int fd_;
};

const QString NotARegularFile = QStringLiteral("это не обычный файл");
const QString TooBig = QStringLiteral("файл слишком велик");

// Opens path for reading only when it is a regular file (links followed). A FIFO, a device
// or a folder is refused before it is opened (opening one may block or act on the device);
// the file opened is checked again, should the name have been replaced in between. -1, with
// the error, otherwise.
int openRegularFile(const QString& path, struct stat* st, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    struct stat named;
    // stat follows links, so a link to a regular file is accepted and checked as the file it
    // names.
    if (::stat(name.constData(), &named) != 0) {
        systemFailure(error);
        return -1;
    }
    if (!S_ISREG(named.st_mode)) {
        setError(error, NotARegularFile);
        return -1;
    }
    // O_NONBLOCK keeps the open from waiting should the name have become a FIFO after the stat;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        systemFailure(error);
        return -1;
    }
    // The same device and inode prove that the descriptor is the file the stat looked at.
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || st->st_dev != named.st_dev ||
        st->st_ino != named.st_ino) {
        ::close(fd);
        setError(error, NotARegularFile);
        return -1;
    }
    return fd;
}

// The bytes of a regular file of at most limit bytes. The file may grow while it is read:
// no more than limit + 1 bytes are ever read.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, QString* error) {
    struct stat st;
    const int fd = openRegularFile(path, &st, error);
    if (fd < 0) return std::nullopt;
    const FdCloser closer(fd);
    // The stated size refuses a large file early; the read loop still bounds a file that grows
    // afterwards.
    if (st.st_size > limit) {
        setError(error, TooBig);
        return std::nullopt;
    }
    QByteArray data;
    char chunk[64 * 1024];
    while (data.size() <= limit) {
        // At most limit + 1 bytes are asked for in all. For example, with limit 100000 and 65536
        // bytes read, want is 34465, so no more than 100001 can arrive.
        const size_t want = size_t(std::min<qint64>(qint64(sizeof chunk), limit + 1 - data.size()));
        const ssize_t n = ::read(fd, chunk, want);
        // A read interrupted by a signal is repeated, not reported.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            systemFailure(error);
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(chunk, qsizetype(n));
    }
    // The extra byte read past limit shows that the file grew beyond it.
    if (data.size() > limit) {
        setError(error, TooBig);
        return std::nullopt;
    }
    return data;
}

// The fsync of the folder itself makes new entries and renames in it durable. A folder that cannot
// be opened is passed over without an error.
void syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Copies a regular file to a new file `to` with the same mode bits, synced to the disk.
bool copyRegularFile(const QString& from, const QString& to, QString* error) {
    struct stat st;
    const int in = openRegularFile(from, &st, error);
    if (in < 0) return false;
    const FdCloser inCloser(in);
    // O_EXCL fails when `to` already exists. The mode keeps the permission bits and drops the
    // file-type bits.
    const int out = ::open(QFile::encodeName(to).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) return systemFailure(error);
    const FdCloser outCloser(out);
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return systemFailure(error);
        if (n == 0) break;
        // write may take fewer bytes than asked, so it is repeated until the whole chunk is out.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, chunk + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return systemFailure(error);
            done += w;
        }
    }
    // The copy is on the disk before the caller swaps folders.
    if (::fsync(out) != 0) return systemFailure(error);
    return true;
}

// Copies what folder `from` holds into the existing folder `to`: files (synced), links (as
// links) and folders with their contents. FIFOs, devices and sockets are left out, and at
// the top level so are the files matching "*.ini" when skipIni (the ones a set replaces).
bool copyFolderContents(const QString& from, const QString& to, bool skipIni, QString* error) {
    const QDir dir(from);
    const QStringList ini =
        skipIni ? dir.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden)
                : QStringList();
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : entries) {
        if (ini.contains(fi.fileName())) continue;
        const QString target = to + QLatin1Char('/') + fi.fileName();
        const QByteArray source = QFile::encodeName(fi.filePath());
        struct stat st;
        // lstat does not follow links, so a link is copied as a link, not as what it points to.
        if (::lstat(source.constData(), &st) != 0) return systemFailure(error);
        if (S_ISLNK(st.st_mode)) {
            // readlink adds no terminating zero. A result that fills the whole buffer may have
            // been cut short and is refused.
            QByteArray link(qsizetype(PATH_MAX) + 1, '\0');
            const ssize_t n = ::readlink(source.constData(), link.data(), size_t(link.size()));
            if (n < 0 || n >= link.size()) return systemFailure(error);
            link.truncate(qsizetype(n));
            if (::symlink(link.constData(), QFile::encodeName(target).constData()) != 0)
                return systemFailure(error);
        } else if (S_ISDIR(st.st_mode)) {
            if (::mkdir(QFile::encodeName(target).constData(), st.st_mode & 07777) != 0)
                return systemFailure(error);
            // skipIni is passed as false: only the top level leaves out its .ini files.
            if (!copyFolderContents(fi.filePath(), target, false, error)) return false;
        } else if (S_ISREG(st.st_mode)) {
            if (!copyRegularFile(fi.filePath(), target, error)) return false;
        }
    }
    // The folder is synced after all its entries exist, so they are recorded too.
    syncFolder(to);
    return true;
}

// A new folder beside `folder`, of a free name; removed with whatever it holds when this
// goes out of scope: the new set when it did not get in, the old one after an exchange.
class NewFolder {
public:
    explicit NewFolder(const QString& folder) : folder_(folder) {}
    ~NewFolder() {
        if (!path_.isEmpty()) QDir(path_).removeRecursively();
    }
    NewFolder(const NewFolder&) = delete;
    NewFolder& operator=(const NewFolder&) = delete;
    // Tries up to 100 random base-36 suffixes. Only a name that is already taken leads to another
    // try; any other error stops at once.
    bool create(QString* error) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString path = folder_ + QStringLiteral(".new-") +
                                 QString::number(QRandomGenerator::global()->generate(), 36);
            if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0) {
                path_ = path;
                return true;
            }
            if (errno != EEXIST) return systemFailure(error);
        }
        // After 100 taken names errno still holds EEXIST, which becomes the error text.
        return systemFailure(error);
    }
    QString path() const { return path_; }

private:
    QString folder_, path_;
};

// Reads the whole file into memory. Only success or failure comes back; the reason is dropped.
bool copyFile(const QString& from, const QString& to) {
    QFile f(from);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return writeFileAtomically(to, f.readAll());
}

struct ZipCloser {
    // zip_discard frees the archive without writing anything back.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

// dataFolder is joined without a separator, so it has to end with one.
QString buttonFolder(const QString& dataFolder) {
    return dataFolder + QStringLiteral("StationsBtn/");
}

QString backupFolder(const QString& dataFolder) {
    return dataFolder + QStringLiteral("StationsBtn_BackUp/");
}

QString mainBackupPath(const QString& dataFolder) {
    return backupFolder(dataFolder) + QStringLiteral("TBButtons.btn.backup");
}

// For example, k 2 gives "TBButtons.btn - копия (2).backup" in the backup folder.
QString backupCopyPath(const QString& dataFolder, int k) {
    return backupFolder(dataFolder) + QStringLiteral("TBButtons.btn - копия (") +
           QString::number(k) + QStringLiteral(").backup");
}

bool hasButtonFiles(const QString& folder) {
    for (int i = 0; i < ButtonCount; ++i)
        if (QFileInfo::exists(folder + QString::number(i) + QStringLiteral(".ini"))) return true;
    return false;
}

QByteArray packedButtonFiles(const QString& folder, QString* error) {
    // The contents stay alive until the archive is closed: libzip reads them then.
    QList<QByteArray> contents;
    QList<int> indices;
    // Missing numbers are skipped; indices keeps each file's own number, so its name in the
    // archive matches the file it came from.
    for (int i = 0; i < ButtonCount; ++i) {
        const QString path = folder + QString::number(i) + QStringLiteral(".ini");
        if (!QFileInfo::exists(path)) continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            setError(error, path + QStringLiteral(": ") + f.errorString());
            return {};
        }
        contents.append(f.readAll());
        indices.append(i);
    }
    // No button files give an empty result with the error left untouched.
    if (contents.isEmpty()) return {};

    zip_error_t err;
    zip_error_init(&err);
    // An empty in-memory source that libzip grows as the archive is written.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!buffer) {
        setError(error, zipErrorText(&err));
        zip_error_fini(&err);
        return {};
    }
    zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
    if (!za) {
        setError(error, zipErrorText(&err));
        zip_error_fini(&err);
        // The archive did not take the source, so it is freed here.
        zip_source_free(buffer);
        return {};
    }
    zip_error_fini(&err);
    zip_source_keep(buffer);  // the written bytes are read back from it after the close
    auto fail = [&](const QString& text) {
        setError(error, text);
        // Discards the half-built archive and frees the kept source, so nothing leaks on any
        // failure after the open.
        zip_discard(za);
        zip_source_free(buffer);
        return QByteArray();
    };
    for (qsizetype n = 0; n < contents.size(); ++n) {
        const QByteArray& data = contents[n];
        // The source points into `contents` without taking a copy, which is why that list outlives
        // zip_close.
        zip_source_t* s = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        if (!s) return fail(QString::fromLocal8Bit(zip_strerror(za)));
        const QByteArray name = QByteArray::number(indices[n]) + ".ini";
        const zip_int64_t index = zip_file_add(za, name.constData(), s, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive did not take the source, so it is freed here.
            zip_source_free(s);
            return fail(QString::fromLocal8Bit(zip_strerror(za)));
        }
        if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) < 0)
            return fail(QString::fromLocal8Bit(zip_strerror(za)));
    }
    if (zip_close(za) < 0) return fail(QString::fromLocal8Bit(zip_strerror(za)));

    QByteArray bytes;
    // The size is found by seeking to the end and reading the position, then the bytes are read
    // from the start.
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(size);
            if (zip_source_read(buffer, bytes.data(), zip_uint64_t(size)) != size) bytes.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    // An archive that could not be read back counts as a failure with the text "ZIP".
    if (bytes.isEmpty()) setError(error, QStringLiteral("ZIP"));
    return bytes;
}

// Copies the main backup to the first free number k. Once k reaches backUpCount, copy 1 is
// removed, the others move down one number and the main backup takes the last one. For example,
// with backUpCount 3 and copies 1 and 2 present, 1 is removed, 2 becomes 1 and the main backup
// becomes 2.
void rotateBackups(const QString& dataFolder, int backUpCount) {
    const QString main = mainBackupPath(dataFolder);
    const bool mainExists = QFileInfo::exists(main);
    int k = 1;
    // Without a main backup k stays 1, and there is nothing to copy.
    if (mainExists)
        while (QFileInfo::exists(backupCopyPath(dataFolder, k))) ++k;
    if (k < backUpCount) {
        if (mainExists) copyFile(main, backupCopyPath(dataFolder, k));
        return;
    }
    // All copies taken: the oldest goes, the others move down one number.
    QFile::remove(backupCopyPath(dataFolder, 1));
    int b = 2;
    while (QFileInfo::exists(backupCopyPath(dataFolder, b))) {
        QFile::rename(backupCopyPath(dataFolder, b), backupCopyPath(dataFolder, b - 1));
        ++b;
    }
    copyFile(main, backupCopyPath(dataFolder, b - 1));
}

PackResult packButtonSet(const QString& dataFolder, const QString& archive, int backUpCount,
                         QString* error) {
    const QString folder = buttonFolder(dataFolder);
    if (!QFileInfo(folder).isDir() || !hasButtonFiles(folder)) return PackResult::NoFiles;
    // The old main backup is saved as a numbered copy before the archive, which may be that same
    // path, is written over.
    rotateBackups(dataFolder, backUpCount);
    const QByteArray bytes = packedButtonFiles(folder, error);
    // An empty result means packing failed; the error text is set by packedButtonFiles.
    if (bytes.isEmpty()) return PackResult::Failed;
    QString writeError;
    if (!writeFileAtomically(archive, bytes, &writeError)) {
        setError(error, archive + QStringLiteral(": ") + writeError);
        return PackResult::Failed;
    }
    return PackResult::Written;
}

// Removes every top-level *.ini file, not only 0.ini to 19.ini. The result is true if at least one
// went.
bool clearButtonFiles(const QString& folder) {
    bool removed = false;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden))
        if (QFile::remove(dir.filePath(name))) removed = true;
    return removed;
}

BackUpResult backUpAndClearButtonFiles(const QString& dataFolder, int backUpCount, QString* error) {
    BackUpResult r;
    // The files are cleared only after a backup was written, or when there was nothing to pack.
    r.pack = packButtonSet(dataFolder, mainBackupPath(dataFolder), backUpCount, error);
    if (r.pack == PackResult::Failed) return r;
    r.filesRemoved = clearButtonFiles(buttonFolder(dataFolder));
    return r;
}

// Only the exact names match: "00.ini" or "0.INI" do not.
bool isButtonFileName(const QString& name) {
    for (int i = 0; i < ButtonCount; ++i)
        if (name == QString::number(i) + QStringLiteral(".ini")) return true;
    return false;
}

std::optional<ButtonSet> readButtonSet(const QString& archive, QString* error) {
    const std::optional<QByteArray> read = readRegularFile(archive, MaxArchiveSize, error);
    if (!read) return std::nullopt;
    const QByteArray& data = *read;
    if (data.isEmpty()) {
        setError(error, QStringLiteral("пустой файл"));
        return std::nullopt;
    }

    zip_error_t err;
    zip_error_init(&err);
    // The source reads `data` in place; `data` lives until the function returns, past the
    // archive's use of it.
    zip_source_t* src =
        zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &err);
    if (!src) {
        setError(error, zipErrorText(&err));
        zip_error_fini(&err);
        return std::nullopt;
    }
    std::unique_ptr<zip_t, ZipCloser> za(
        zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!za) {
        setError(error, zipErrorText(&err));
        zip_error_fini(&err);
        // The archive did not take the source, so it is freed here.
        zip_source_free(src);
        return std::nullopt;
    }
    zip_error_fini(&err);

    ButtonSet set;
    qint64 total = 0;
    const zip_int64_t count = std::min(zip_get_num_entries(za.get(), 0), MaxEntries);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry whose name cannot be read fails the whole set, not just that entry.
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME)) {
            setError(error, QString::fromLocal8Bit(zip_strerror(za.get())));
            return std::nullopt;
        }
        const QString name = QString::fromUtf8(st.name);
        // Names with a folder part, a drive or "..", and names with control characters, are
        // skipped quietly; they could write outside the button folder.
        if (!isPlainFileName(name)) continue;
        // The stated size is used only when present; the read below enforces the limit either way.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(MaxEntrySize)) continue;
        std::unique_ptr<zip_file_t, ZipFileCloser> file(
            zip_fopen_index(za.get(), zip_uint64_t(i), 0));
        if (!file) {
            setError(error, QString::fromLocal8Bit(zip_strerror(za.get())));
            return std::nullopt;
        }
        // The stated size may lie: read no more than the limit allows.
        QByteArray bytes;
        char chunk[4096];
        bool tooBig = false;
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
            if (n < 0) {
                setError(error, QString::fromLocal8Bit(zip_file_strerror(file.get())));
                return std::nullopt;
            }
            if (n == 0) break;
            bytes.append(chunk, qsizetype(n));
            // The read stops at the first chunk past the limit, and that entry is dropped without
            // an error.
            if (bytes.size() > MaxEntrySize) {
                tooBig = true;
                break;
            }
        }
        if (tooBig) continue;
        total += bytes.size();
        // The total counts only the entries kept, and going over it fails the whole set.
        if (total > MaxArchiveSize) {
            setError(error, QStringLiteral("набор слишком велик"));
            return std::nullopt;
        }
        set.entries.append({name, bytes});
    }
    // Anything else (a document, another program's archive) would only empty the buttons.
    if (std::none_of(set.entries.cbegin(), set.entries.cend(),
                     [](const ButtonSet::Entry& e) { return isButtonFileName(e.name); })) {
        setError(error, QStringLiteral("в нём нет ни одного файла кнопки (0.ini … 19.ini)"));
        return std::nullopt;
    }
    return set;
}

// Puts `fresh` in place of `target` in one of three ways. A missing target is a plain rename. With
// exchange, renameat2 swaps the two atomically, and `fresh` then holds the old contents, which are
// removed. Otherwise the target is renamed aside and `fresh` is renamed in, with the old one put
// back should that fail.
bool replaceFolder(const QString& fresh, const QString& target, QString* error, bool exchange) {
    const QByteArray f = QFile::encodeName(fresh);
    const QByteArray t = QFile::encodeName(target);
    const QString parent = QFileInfo(target).absolutePath();
    struct stat st;
    // lstat: a link at the target's name counts as present and is not followed.
    if (::lstat(t.constData(), &st) != 0) {
        if (errno != ENOENT) return systemFailure(error);
        if (::rename(f.constData(), t.constData()) != 0) return systemFailure(error);
        syncFolder(parent);
        return true;
    }
    if (exchange) {
        if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_EXCHANGE) == 0) {
            syncFolder(parent);
            QDir(fresh).removeRecursively();  // what target held
            return true;
        }
        // Only a file system that cannot exchange goes the longer way.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return systemFailure(error);
    }
    // An empty folder of a free name, which the rename of target replaces.
    QByteArray old = QFile::encodeName(target + QStringLiteral(".old-XXXXXX"));
    // mkdtemp makes an empty folder, and renaming a folder onto an empty one replaces it.
    if (!::mkdtemp(old.data())) return systemFailure(error);
    if (::rename(t.constData(), old.constData()) != 0) {
        // errno is saved because rmdir may change it before the error text is made.
        const int e = errno;
        ::rmdir(old.constData());
        errno = e;
        return systemFailure(error);
    }
    if (::rename(f.constData(), t.constData()) != 0) {
        const int e = errno;
        ::rename(old.constData(), t.constData());
        errno = e;
        return systemFailure(error);
    }
    syncFolder(parent);
    // The old folder is removed only after the parent is synced with the new one in place.
    QDir(QFile::decodeName(old)).removeRecursively();
    return true;
}

InstallResult installButtonSet(const ButtonSet& set, const QString& dataFolder, int backUpCount,
                               QString* error) {
    QString folder = buttonFolder(dataFolder);
    // Without the trailing '/', QFileInfo and rename act on the folder itself.
    folder.chop(1);
    const QFileInfo current(folder);
    // A link to a folder: that folder is replaced, beside itself.
    if (current.exists()) folder = current.canonicalFilePath();
    if (current.exists() && !current.isDir()) {
        setError(error, folder + QStringLiteral(": это не каталог"));
        return InstallResult::WriteFailed;
    }
    // The parent is created so that the new sibling folder can be made in it.
    if (!QDir().mkpath(QFileInfo(folder).absolutePath())) {
        setError(error, QFileInfo(folder).absolutePath());
        return InstallResult::WriteFailed;
    }
    NewFolder fresh(folder);
    if (!fresh.create(error)) return InstallResult::WriteFailed;
    if (current.exists()) {
        struct stat st;
        // The new folder takes the old one's permission bits; a failed stat or chmod leaves the
        // default mode.
        if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
            ::chmod(QFile::encodeName(fresh.path()).constData(), st.st_mode & 07777);
        // The old .ini files are not carried over, so the set's entries are the only button files
        // in the new folder.
        if (!copyFolderContents(folder, fresh.path(), true, error))
            return InstallResult::WriteFailed;
    }
    for (const ButtonSet::Entry& e : set.entries) {
        QString writeError;
        if (!writeFileAtomically(fresh.path() + QLatin1Char('/') + e.name, e.bytes, &writeError)) {
            // A name too long for the file system is shown shortened.
            const QString name = e.name.size() > 40
                                     ? e.name.left(30) + QStringLiteral("…") + e.name.right(8)
                                     : e.name;
            setError(error, name + QStringLiteral(": ") + writeError);
            return InstallResult::WriteFailed;
        }
    }
    syncFolder(fresh.path());
    // The current files are backed up only once the new folder is complete. If the backup fails,
    // the current folder stays as it was and the new one is removed.
    if (packButtonSet(dataFolder, mainBackupPath(dataFolder), backUpCount, error) ==
        PackResult::Failed)
        return InstallResult::BackupFailed;
    if (!replaceFolder(fresh.path(), folder, error)) return InstallResult::WriteFailed;
    return InstallResult::Installed;
}

}  // namespace buttonsets
