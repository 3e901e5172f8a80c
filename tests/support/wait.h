#pragma once
// Waiting in tests: poll a condition instead of sleeping for a fixed time, so a loaded
// machine makes a test slower, not wrong.
#include <chrono>
#include <functional>

namespace testsupport {

// Polls pred every pollMs until it holds or timeoutMs have passed, and gives its last value.
// While it waits, the Qt events of this thread are processed when a Qt application exists
// (so queued signals, timers and widgets keep working); otherwise it sleeps.
bool spinUntil(const std::function<bool()>& pred, int timeoutMs, int pollMs = 20);

// Milliseconds since a start point, for comparing what happened against how long it took.
class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    void restartProgram() { start_ = std::chrono::steady_clock::now(); }
    long long ms() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace testsupport
