// The running-copy lock between processes, and the wait of a restarted copy.
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct RuntimeDir {
    QTemporaryDir dir;
    RuntimeDir() { qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit()); }
    ~RuntimeDir() { qunsetenv("XDG_RUNTIME_DIR"); }
};

// Asks in a separate process whether another copy runs (exit code 1 = yes, 0 = no).
bool otherProcessSeesACopy() {
    const pid_t child = fork();
    if (child == 0) {
        SingleInstance instance;
        _exit(instance.isAnotherCopyRunning() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

}  // namespace

TEST(SingleInstance, LockFileLivesInTheRuntimeFolder) {
    RuntimeDir rt;
    EXPECT_EQ(instanceLockPath(), rt.dir.path() + "/TembrolaVarnek.lock");
}

TEST(SingleInstance, ARuntimeFolderOthersMayWriteIsNotTrusted) {
    RuntimeDir rt;
    // 0777: anyone could have planted the lock file there.
    ASSERT_EQ(::chmod(QFile::encodeName(rt.dir.path()).constData(), 0777), 0);
    const QString path = instanceLockPath();
    EXPECT_FALSE(path.startsWith(rt.dir.path())) << path.toStdString();
    EXPECT_EQ(path, QStringLiteral("/tmp/tembrola-%1/TembrolaVarnek.lock").arg(::getuid()));
    // The copies still see each other, through the private fallback folder, and nothing is
    // made in the open folder.
    SingleInstance first;
    EXPECT_FALSE(first.isAnotherCopyRunning());
    EXPECT_TRUE(first.holding());
    EXPECT_TRUE(otherProcessSeesACopy());
    first.release();
    EXPECT_TRUE(QDir(rt.dir.path()).isEmpty());
}

TEST(SingleInstance, SomethingElseInPlaceOfTheLockFileIsRefused) {
    RuntimeDir rt;
    // A FIFO where the lock file belongs: opened, but not a file of ours to lock.
    const QByteArray fifo = QFile::encodeName(instanceLockPath());
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    SingleInstance instance;
    EXPECT_FALSE(instance.isAnotherCopyRunning());
    EXPECT_FALSE(instance.holding());
}

TEST(SingleInstance, ASecondProcessSeesTheFirst) {
    RuntimeDir rt;
    EXPECT_FALSE(otherProcessSeesACopy());
    SingleInstance first;
    EXPECT_FALSE(first.isAnotherCopyRunning());
    EXPECT_TRUE(otherProcessSeesACopy());
    first.release();
    EXPECT_FALSE(otherProcessSeesACopy());
}

TEST(SingleInstance, ALetThroughSecondCopyOutlivesTheFirst) {
    RuntimeDir rt;
    auto first = std::make_unique<SingleInstance>();
    EXPECT_FALSE(first->isAnotherCopyRunning());
    SingleInstance second;  // the user answered Yes
    EXPECT_TRUE(second.isAnotherCopyRunning());
    first.reset();
    EXPECT_TRUE(otherProcessSeesACopy());
    second.release();
    EXPECT_FALSE(otherProcessSeesACopy());
}

TEST(SingleInstance, AKilledCopyLeavesNoLockBehind) {
    RuntimeDir rt;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        SingleInstance instance;
        const char c = instance.isAnotherCopyRunning() ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'n');
    EXPECT_TRUE(otherProcessSeesACopy());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(otherProcessSeesACopy());
    close(ready[0]);
    close(ready[1]);
}

TEST(RestartWait, WaitsUntilThePredecessorHasEnded) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(go[1]);
        char c;
        (void)!read(go[0], &c, 1);  // ends when the parent closes the pipe
        _exit(0);
    }
    close(go[0]);
    EXPECT_TRUE(processAlive(child));
    qputenv("TEMBROLA_WAIT_PID", QByteArray::number(child));
    // Still running: the bounded wait gives up and removes the variable.
    EXPECT_FALSE(waitForRestartedPredecessor(50));
    EXPECT_FALSE(qEnvironmentVariableIsSet("TEMBROLA_WAIT_PID"));
    // Ended (a zombie until reaped counts as ended).
    qputenv("TEMBROLA_WAIT_PID", QByteArray::number(child));
    close(go[1]);
    EXPECT_TRUE(waitForRestartedPredecessor(15000));
    EXPECT_FALSE(processAlive(child));
    EXPECT_FALSE(qEnvironmentVariableIsSet("TEMBROLA_WAIT_PID"));
    waitpid(child, nullptr, 0);
    // No variable, or nonsense in it: no wait.
    EXPECT_TRUE(waitForRestartedPredecessor(0));
    qputenv("TEMBROLA_WAIT_PID", "abc");
    EXPECT_TRUE(waitForRestartedPredecessor(0));
}
