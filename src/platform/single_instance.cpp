#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <csignal>

namespace {

const char kLockName[] = "TembrolaVarnek";

// Only a folder of our own that nobody else may write will do: anything else could hold a
// planted lock file (or a link to one) that another user controls.
bool privateFolder(const QByteArray& dir) {
    struct stat st {};
    return ::lstat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}

QString runtimeFolder() {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && privateFolder(xdg)) return QFile::decodeName(xdg);
    const QString dir = QStringLiteral("/tmp/tembrola-%1").arg(::getuid());
    const QByteArray d = QFile::encodeName(dir);
    ::mkdir(d.constData(), 0700);
    if (!privateFolder(d)) return QString();
    return dir;
}

// The opened lock file must be a plain file of ours.
bool ownFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

// flock with a bounded retry, for locks that are held only for an instant.
bool lockWithin(int fd, int operation, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (t.elapsed() >= timeoutMs) return false;
        QThread::msleep(5);
    }
}

}  // namespace

QString instanceLockPath() {
    const QString dir = runtimeFolder();
    if (dir.isEmpty()) return QString();
    return dir + QLatin1Char('/') + QLatin1String(kLockName) + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance() {
    release();
}

void SingleInstance::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool SingleInstance::isAnotherCopyRunning() {
    release();
    const QString path = instanceLockPath();
    if (path.isEmpty()) return false;
    const QByteArray p = QFile::encodeName(path);
    const int fd =
        ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    if (!ownFile(fd)) {
        ::close(fd);
        return false;
    }
    // Turning an exclusive lock into a shared one is not atomic; a second lock file
    // serialises the starting copies around that step so two of them never both see
    // themselves alone.
    const QByteArray guardPath = p + ".check";
    int guard =
        ::open(guardPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (guard >= 0 && !ownFile(guard)) {
        ::close(guard);
        guard = -1;
    }
    const bool guarded = guard >= 0 && lockWithin(guard, LOCK_EX, 2000);
    bool another = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_SH);  // nobody else can hold it exclusively now
    } else {
        another = true;
        lockWithin(fd, LOCK_SH, 2000);
    }
    if (guard >= 0) {
        if (guarded) ::flock(guard, LOCK_UN);
        ::close(guard);
    }
    fd_ = fd;
    return another;
}

bool processAlive(long pid) {
    if (pid <= 0) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    // A process that has ended but is not yet reaped is a zombie: it holds nothing.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;  // vanished in between
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size()) return true;
    return text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
}

bool waitForRestartedPredecessor(int timeoutMs) {
    const QByteArray value = qgetenv("TEMBROLA_WAIT_PID");
    qunsetenv("TEMBROLA_WAIT_PID");
    if (value.isEmpty()) return true;
    bool ok = false;
    const long pid = value.toLong(&ok);
    if (!ok || pid <= 0 || pid == static_cast<long>(::getpid())) return true;
    QElapsedTimer t;
    t.start();
    while (processAlive(pid)) {
        if (t.elapsed() >= timeoutMs) return false;
        QThread::msleep(20);
    }
    return true;
}
