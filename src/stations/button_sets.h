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
// hundred bytes); so are archives bigger than MaxArchiveSize, and sets whose entries hold
// more than MaxArchiveSize bytes together.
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
// Whether name is one of 0.ini .. 19.ini.
bool isButtonFileName(const QString& name);
// Reads and checks the whole archive; nullopt (with an error text) when it is not a regular
// file (links are followed), is bigger than MaxArchiveSize, is not a readable ZIP file, or
// holds none of 0.ini .. 19.ini. Never reads more than MaxArchiveSize + 1 bytes of the file
// and never waits for a writer.
std::optional<ButtonSet> readButtonSet(const QString& archive, QString* error = nullptr);

// Puts a set read by readButtonSet in place of StationsBtn of dataFolder, whole or not at
// all: the new folder is written beside StationsBtn (with the files of StationsBtn that are
// not "*.ini" carried over, and the entries over them), synced, the current set is packed
// into the main backup, and then the new folder takes StationsBtn's place. On any failure
// StationsBtn is left as it was and nothing of the new set stays behind.
enum class InstallResult { Installed, WriteFailed, BackupFailed };
InstallResult installButtonSet(const ButtonSet& set, const QString& dataFolder, int backUpCount,
                               QString* error = nullptr);

// Makes the folder `fresh` the folder `target` (both in the same parent folder, neither
// with a trailing '/'); what target held is removed. The two are exchanged in one step where
// the file system can; otherwise target is renamed away, fresh renamed in and the old one
// removed, and target is put back when fresh cannot take its place. On failure fresh is left
// where it was and target is as before.
bool replaceFolder(const QString& fresh, const QString& target, QString* error = nullptr,
                   bool exchange = true);

}  // namespace buttonsets
