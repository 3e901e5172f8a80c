#pragma once
// The hand-over from worker and engine threads to the main window (the window handle
// every player notification goes to).
//
// call() runs a piece of work on the GUI thread and waits until it has run: the
// synchronous hand-over of the connection worker. If the window goes away meanwhile the
// work is dropped, call() returns false and the worker simply ends. post() hands work over
// without waiting; the engine's callback threads use it, because the GUI thread may itself
// be waiting for those threads inside a stream or output release.
//
// with() runs a short piece of work on the calling thread while the window is kept
// alive; only the atomic shared values (streamHandle, radioVolume, stream kind) are
// touched that way.
#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class MainWindow;

class GuiLink : public std::enable_shared_from_this<GuiLink> {
public:
    explicit GuiLink(MainWindow* form);

    bool call(std::function<void(MainWindow&)> work);
    bool post(std::function<void(MainWindow&)> work);
    // post() for work of which only the newest counts (the current title): while work handed
    // over this way waits in the GUI queue, newer work replaces it instead of queueing
    // behind it, so a stream that changes its title faster than the window can follow
    // leaves one waiting hand-over, not thousands.
    bool postLatest(std::function<void(MainWindow&)> work);
    template <class F>
    bool with(F&& work) {
        std::lock_guard lock(mutex_);
        if (!form_) return false;
        work(*form_);
        return true;
    }
    // The window is going away: later work is dropped.
    void detach();
    bool alive() const;

    // Counts output teardowns; a worker that sees it change while connecting ends quietly.
    std::atomic<quint64> outputGeneration{0};
    // Set while an encoding switch reconnects; holds back the lost-signal restart.
    std::atomic<int> EncodingReconnect{0};

private:
    bool send(std::function<void(MainWindow&)> work, bool wait);
    mutable std::mutex mutex_;
    std::mutex latestMutex_;
    std::function<void(MainWindow&)> latest_;  // postLatest() work not yet run
    bool latestQueued_ = false;                // a hand-over of latest_ waits in the GUI queue
    MainWindow* form_;
    QThread* guiThread_;
};

// NotifyWindow: the link to the main window, stored at every output set-up.
std::shared_ptr<GuiLink> NotifyWindow();
void setNotifyWindow(std::shared_ptr<GuiLink> link);
