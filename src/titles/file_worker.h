#pragma once
// One background thread of lower priority that runs file jobs one after another, in the
// order they were posted. The listening history, the favourites and the files opened
// after them go through it, so no two writes of a file ever overlap and a read posted
// after a write sees the written file. Jobs never touch widgets or GUI-thread state; they
// work on copies and hand results back to the GUI thread themselves.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace titles {

class FileWorker {
public:
    FileWorker();
    // Runs every job still queued, then ends the thread.
    ~FileWorker();
    FileWorker(const FileWorker&) = delete;
    FileWorker& operator=(const FileWorker&) = delete;

    void post(std::function<void()> job);
    // Blocks until every job posted before the call has run (for shutdown and tests).
    void waitIdle();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;            // a job arrived or the worker should stop
    std::condition_variable idle_;            // the queue ran empty
    std::deque<std::function<void()>> jobs_;  // guarded by mutex_
    bool busy_ = false;                       // guarded by mutex_: a job is running
    bool stopping_ = false;                   // guarded by mutex_
    std::thread thread_;
};

}  // namespace titles
