#pragma once
// A program under test started in the background, its stdout and stderr collected in a
// temporary file that the test can poll for lines.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> argv);
    ~ChildProcess();  // kills the program if it still runs; a failure if never judged
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    std::string output() const;
    // Waits until the output holds `text`; false when the time ran out or the program ended
    // without it.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout) const;
    // Sends SIGTERM (or another signal) and waits for the end; the exit status, or -1.
    int stop(int signal = 15, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the end by itself; the exit status, or -1 when it still runs after timeout.
    int wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string outPath_;
    std::string program_;  // for messages: its last argument
};

}  // namespace testsupport
