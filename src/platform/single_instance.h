#pragma once
// One running copy of the player marks itself by holding a lock file in the user's runtime
// folder. Every running copy holds it shared; a starting copy that cannot take it
// exclusively knows another one runs. The kernel drops the lock of a copy that dies, so a
// crash never leaves a false "already running" behind.
#include <QString>

// $XDG_RUNTIME_DIR/TembrolaVarnek.lock, or /tmp/tembrola-<uid>/TembrolaVarnek.lock when
// there is no runtime folder or it is not a private one (ours, closed to others). Empty
// when neither folder will do.
QString instanceLockPath();

class SingleInstance {
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the shared lock (kept until release()) and answers whether another copy holds
    // it. When the lock file cannot be made, or what is found in its place is not a plain
    // file of ours, the program runs as the only copy.
    bool isAnotherCopyRunning();
    // Gives the lock back (at exit).
    void release();
    bool holding() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A restarted copy is started with TEMBROLA_WAIT_PID=<pid of the old copy>: wait (at most
// timeoutMs) until that process has ended, so the new copy neither finds the old one
// running nor reads a Settings.ini it is still writing. The variable is removed from the
// environment either way. Returns false when the wait timed out.
bool waitForRestartedPredecessor(int timeoutMs = 15000);
// True while the process exists and is not a zombie.
bool processAlive(long pid);
