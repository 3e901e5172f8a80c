#pragma once
// Button sets: the per-button files of StationsBtn packed into one ZIP file (".btn"), one
// Deflate entry "<i>.ini" per existing file in index order; loading one back; and the
// backups in StationsBtn_BackUp (the main backup and its numbered older copies). Files only,
// no widgets and no boxes: the caller shows what happened.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace buttonsets {

// Entries bigger than this are refused when a set is read (a button's file is a few
// hundred bytes); so are archives bigger than MaxArchiveSize.
constexpr qint64 MaxEntrySize = 64 * 1024;
constexpr qint64 MaxArchiveSize = 4 * 1024 * 1024;

// The folders in a data folder (ending with '/'), each with a trailing '/'.
QString buttonFolder(const QString& dataFolder);  // StationsBtn/
QString backupFolder(const QString& dataFolder);  // StationsBtn_BackUp/
QString mainBackupPath(const QString& dataFolder);
QString backupCopyPath(const QString& dataFolder, int k);

// Whether any of 0.ini .. 19.ini exists in folder.
bool hasButtonFiles(const QString& folder);

// The ZIP bytes of the per-button files 0.ini .. 19.ini of folder (the others are left
// out); empty when there are none or a file cannot be read.
QByteArray packedButtonFiles(const QString& folder, QString* error = nullptr);

// Moves the main backup into the numbered copies, keeping at most backUpCount - 1 of them.
// Failures of single steps are ignored.
void rotateBackups(const QString& dataFolder, int backUpCount);

enum class PackResult { NoFiles, Written, Failed };
// When StationsBtn of dataFolder holds any button file: rotates the backups, then writes
// the set to archive (replacing it in one rename, so a failed write leaves the old file as
// it was).
PackResult packButtonSet(const QString& dataFolder, const QString& archive, int backUpCount,
                         QString* error = nullptr);

// Deletes every "*.ini" of folder; true when at least one was deleted.
bool clearButtonFiles(const QString& folder);

// Packs the current set into the main backup, then clears StationsBtn. Nothing is deleted
// when the backup cannot be written (Failed, with the error).
struct BackUpResult {
    PackResult pack = PackResult::NoFiles;
    bool filesRemoved = false;
};
BackUpResult backUpAndClearButtonFiles(const QString& dataFolder, int backUpCount,
                                       QString* error = nullptr);

// A set read into memory: plain file names and their bytes. Entries whose names carry a
// folder, "..", an absolute path or a drive, and entries bigger than MaxEntrySize, are left
// out; so is anything that is not a file.
struct ButtonSet {
    struct Entry {
        QString name;
        QByteArray bytes;
    };
    QList<Entry> entries;
};
// Reads and checks the whole archive; nullopt (with an error text) when it is not a
// readable ZIP file.
std::optional<ButtonSet> readButtonSet(const QString& archive, QString* error = nullptr);
// Writes the entries into folder; false when one could not be written.
bool writeButtonSet(const ButtonSet& set, const QString& folder);

}  // namespace buttonsets
