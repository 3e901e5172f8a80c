#include "stations/button_sets.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "platform/atomic_file.h"

namespace buttonsets {

namespace {

constexpr int ButtonCount = 20;
// More entries than a set can hold are not looked at.
constexpr zip_int64_t MaxEntries = 256;

QString zipErrorText(zip_error_t* e) {
    return QString::fromLocal8Bit(zip_error_strerror(e));
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

// A name that stays inside the folder it is written to: no folder part, no "." or "..",
// no drive, no control characters.
bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.unicode() < 0x20)
            return false;
    return true;
}

bool copyFile(const QString& from, const QString& to) {
    QFile f(from);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return writeFileAtomically(to, f.readAll());
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

QString buttonFolder(const QString& dataFolder) {
    return dataFolder + QStringLiteral("StationsBtn/");
}

QString backupFolder(const QString& dataFolder) {
    return dataFolder + QStringLiteral("StationsBtn_BackUp/");
}

QString mainBackupPath(const QString& dataFolder) {
    return backupFolder(dataFolder) + QStringLiteral("TBButtons.btn.backup");
}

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
    if (contents.isEmpty()) return {};

    zip_error_t err;
    zip_error_init(&err);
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
        zip_source_free(buffer);
        return {};
    }
    zip_error_fini(&err);
    zip_source_keep(buffer);  // the written bytes are read back from it after the close
    auto fail = [&](const QString& text) {
        setError(error, text);
        zip_discard(za);
        zip_source_free(buffer);
        return QByteArray();
    };
    for (qsizetype n = 0; n < contents.size(); ++n) {
        const QByteArray& data = contents[n];
        zip_source_t* s = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        if (!s) return fail(QString::fromLocal8Bit(zip_strerror(za)));
        const QByteArray name = QByteArray::number(indices[n]) + ".ini";
        const zip_int64_t index = zip_file_add(za, name.constData(), s, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(s);
            return fail(QString::fromLocal8Bit(zip_strerror(za)));
        }
        if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) < 0)
            return fail(QString::fromLocal8Bit(zip_strerror(za)));
    }
    if (zip_close(za) < 0) return fail(QString::fromLocal8Bit(zip_strerror(za)));

    QByteArray bytes;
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
    if (bytes.isEmpty()) setError(error, QStringLiteral("ZIP"));
    return bytes;
}

void rotateBackups(const QString& dataFolder, int backUpCount) {
    const QString main = mainBackupPath(dataFolder);
    const bool mainExists = QFileInfo::exists(main);
    int k = 1;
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
    rotateBackups(dataFolder, backUpCount);
    const QByteArray bytes = packedButtonFiles(folder, error);
    if (bytes.isEmpty()) return PackResult::Failed;
    QString writeError;
    if (!writeFileAtomically(archive, bytes, &writeError)) {
        setError(error, archive + QStringLiteral(": ") + writeError);
        return PackResult::Failed;
    }
    return PackResult::Written;
}

bool clearButtonFiles(const QString& folder) {
    bool removed = false;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden))
        if (QFile::remove(dir.filePath(name))) removed = true;
    return removed;
}

BackUpResult backUpAndClearButtonFiles(const QString& dataFolder, int backUpCount, QString* error) {
    BackUpResult r;
    r.pack = packButtonSet(dataFolder, mainBackupPath(dataFolder), backUpCount, error);
    if (r.pack == PackResult::Failed) return r;
    r.filesRemoved = clearButtonFiles(buttonFolder(dataFolder));
    return r;
}

std::optional<ButtonSet> readButtonSet(const QString& archive, QString* error) {
    QFile f(archive);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, f.errorString());
        return std::nullopt;
    }
    if (f.size() > MaxArchiveSize) {
        setError(error, QStringLiteral("файл слишком велик"));
        return std::nullopt;
    }
    const QByteArray data = f.readAll();
    if (data.isEmpty()) {
        setError(error, QStringLiteral("пустой файл"));
        return std::nullopt;
    }

    zip_error_t err;
    zip_error_init(&err);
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
        zip_source_free(src);
        return std::nullopt;
    }
    zip_error_fini(&err);

    ButtonSet set;
    const zip_int64_t count = std::min(zip_get_num_entries(za.get(), 0), MaxEntries);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME)) {
            setError(error, QString::fromLocal8Bit(zip_strerror(za.get())));
            return std::nullopt;
        }
        const QString name = QString::fromUtf8(st.name);
        if (!isPlainFileName(name)) continue;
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
            if (bytes.size() > MaxEntrySize) {
                tooBig = true;
                break;
            }
        }
        if (tooBig) continue;
        set.entries.append({name, bytes});
    }
    return set;
}

bool writeButtonSet(const ButtonSet& set, const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    bool ok = true;
    for (const ButtonSet::Entry& e : set.entries)
        if (!writeFileAtomically(folder + e.name, e.bytes)) ok = false;
    return ok;
}

}  // namespace buttonsets
