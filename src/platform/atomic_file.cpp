#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcFiles, "tembrola.files")

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                         int permissions) {
    QSaveFile file(path);  // writes beside the target, renames over it on commit
    const auto report = [&](const QString& text) {
        // The old content stays; the user learns why the new one is missing.
        qCWarning(lcFiles).noquote() << "cannot write" << path << "-" << text;
        if (error) *error = text;
        return false;
    };
    const auto fail = [&](const QString& text) {
        file.cancelWriting();
        return report(text);
    };
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    // The temporary file takes the old file's place by a rename, so its mode is the one
    // the file keeps.
    if (permissions >= 0 && ::fchmod(file.handle(), static_cast<mode_t>(permissions)) != 0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    if (file.write(bytes) != bytes.size()) return fail(file.errorString());
    if (!file.flush()) return fail(file.errorString());
    // The data must be on the disk before the rename makes it the file.
    if (::fsync(file.handle()) != 0) return fail(QString::fromLocal8Bit(strerror(errno)));
    if (!file.commit()) return report(file.errorString());
    // Make the rename itself durable.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}
