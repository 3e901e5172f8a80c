#include "playback/gui_link.h"

#include <QMetaObject>
#include <condition_variable>

#include "app/main_window.h"

namespace {
// Wakes the waiting sender when the last copy of the handed-over work is destroyed:
// after it ran, or when Qt dropped it because its window was destroyed.
struct Waiter {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool ran = false;
};
struct WakeOnDestroy {
    explicit WakeOnDestroy(std::shared_ptr<Waiter> w) : waiter(std::move(w)) {}
    ~WakeOnDestroy() {
        std::lock_guard lock(waiter->m);
        waiter->done = true;
        waiter->cv.notify_all();
    }
    WakeOnDestroy(const WakeOnDestroy&) = delete;
    WakeOnDestroy& operator=(const WakeOnDestroy&) = delete;
    std::shared_ptr<Waiter> waiter;
};

std::mutex g_notifyMutex;
std::mutex g_handoffMutex;
std::shared_ptr<GuiLink> g_notify;
}  // namespace

GuiLink::GuiLink(MainWindow* form) : form_(form), guiThread_(form->thread()) {}

void GuiLink::detach() {
    std::lock_guard lock(mutex_);
    form_ = nullptr;
}

bool GuiLink::alive() const {
    std::lock_guard lock(mutex_);
    return form_ != nullptr;
}

bool GuiLink::call(std::function<void(MainWindow&)> work) {
    return send(std::move(work), true);
}
bool GuiLink::post(std::function<void(MainWindow&)> work) {
    return send(std::move(work), false);
}

bool GuiLink::postLatest(std::function<void(MainWindow&)> work) {
    {
        std::lock_guard lock(latestMutex_);
        latest_ = std::move(work);
        if (latestQueued_) return alive();
        latestQueued_ = true;
    }
    // The hand-over takes whatever is newest when it runs; dropped unrun (the window went
    // away), it frees the slot all the same.
    struct Slot {
        explicit Slot(std::shared_ptr<GuiLink> l) : link(std::move(l)) {}
        ~Slot() { take(); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        std::function<void(MainWindow&)> take() {
            std::lock_guard lock(link->latestMutex_);
            link->latestQueued_ = false;
            auto w = std::move(link->latest_);
            link->latest_ = nullptr;
            return w;
        }
        std::shared_ptr<GuiLink> link;
    };
    auto slot = std::make_shared<Slot>(shared_from_this());
    return send(
        [slot](MainWindow& f) {
            if (auto w = slot->take()) w(f);
        },
        false);
}

bool GuiLink::send(std::function<void(MainWindow&)> work, bool wait) {
    if (QThread::currentThread() == guiThread_) {
        // Already on the GUI thread (never the case for workers): run in place.
        MainWindow* f = nullptr;
        {
            std::lock_guard lock(mutex_);
            f = form_;
        }
        if (!f) return false;
        work(*f);
        return true;
    }
    auto waiter = std::make_shared<Waiter>();
    {
        auto wake = std::make_shared<WakeOnDestroy>(waiter);
        std::lock_guard lock(mutex_);
        if (!form_) return false;
        MainWindow* f = form_;
        auto self = shared_from_this();
        // The hand-over mutex makes the copy of the work into the event visible to race
        // checkers, which do not see the event queue's own locking.
        std::lock_guard handoff(g_handoffMutex);
        QMetaObject::invokeMethod(
            f,
            [self, f, wake, work = std::move(work)]() {
                { std::lock_guard handoff(g_handoffMutex); }
                if (!self->alive()) return;
                work(*f);
                std::lock_guard l(wake->waiter->m);
                wake->waiter->ran = true;
            },
            Qt::QueuedConnection);
    }
    if (!wait) return true;
    std::unique_lock lock(waiter->m);
    waiter->cv.wait(lock, [&] { return waiter->done; });
    return waiter->ran;
}

std::shared_ptr<GuiLink> NotifyWindow() {
    std::lock_guard lock(g_notifyMutex);
    return g_notify;
}

void setNotifyWindow(std::shared_ptr<GuiLink> link) {
    std::lock_guard lock(g_notifyMutex);
    g_notify = std::move(link);
}
