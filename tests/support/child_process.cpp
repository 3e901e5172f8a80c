/*
 * Runs a program in the background with fork and execv, sending its stdout and stderr into one
 * mkstemp file under /tmp. output() rereads that file whole, waitFor() polls it every 20 ms,
 * wait() reaps with non-blocking waitpid and caches the result in status_, and stop() signals and
 * then waits. The destructor flags a program whose end no test judged.
 */
#include "child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace testsupport {

ChildProcess::ChildProcess(std::vector<std::string> argv) {
    char path[] = "/tmp/tembrola-child-XXXXXX";
    const int fd = mkstemp(path);
    // When mkstemp fails, pid_ stays -1, so started() is false and wait() and stop() return -1.
    if (fd < 0) return;
    outPath_ = path;
    program_ = argv.empty() ? std::string() : argv.back();
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        // args[0] is run as a path; execv does not search PATH. If it fails, the child ends with
        // 127 through _exit, which skips the atexit handlers and stream flushes copied from the
        // parent.
        execv(args[0], args.data());
        _exit(127);
    }
    // The child keeps the file through fds 1 and 2; the parent reads it by path.
    close(fd);
}

ChildProcess::~ChildProcess() {
    // A program whose end the test never looked at is a check missed: the test must stop()
    // or wait() and judge the status.
    if (pid_ > 0 && status_ < 0) {
        // A zero timeout gives one non-blocking look. Status 0 passes silently; -1 means it still
        // runs.
        const int status = wait(std::chrono::milliseconds(0));
        if (status != 0)
            ADD_FAILURE() << "the end of " << program_ << " was never judged ("
                          << (status < 0 ? "still running" : "status " + std::to_string(status))
                          << "); its output:\n"
                          << output();
        stop(SIGKILL, std::chrono::seconds(5));
    }
    if (!outPath_.empty()) std::remove(outPath_.c_str());
}

std::string ChildProcess::output() const {
    std::ifstream in(outPath_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool ChildProcess::waitFor(const std::string& text, std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (output().find(text) != std::string::npos) return true;
        siginfo_t info{};
        if (status_ >= 0 ||
            (pid_ > 0 && waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
             info.si_pid == pid_)) {
            // Ended: one last look at what it wrote.
            return output().find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int ChildProcess::wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return -1;
    if (status_ >= 0) return status_;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int st = 0;
        const pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            // For example, exit code 3 gives 3, and death by SIGTERM (15) gives 143.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int ChildProcess::stop(int signal, std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return -1;
    if (status_ >= 0) return status_;
    kill(pid_, signal);
    const int r = wait(timeout);
    // If the signal did not end it in time, SIGKILL follows with up to 5 s more to reap it, yet -1
    // is still returned.
    if (r < 0) {
        kill(pid_, SIGKILL);
        wait(std::chrono::seconds(5));
        return -1;
    }
    return r;
}

}  // namespace testsupport
