#include "playback/gui_link.h"

#include <QMetaObject>
#include <condition_variable>
#include <vector>

#include "playback/player.h"

namespace {
// Wakes the waiting sender when the last copy of the handed-over work is destroyed:
// after it ran, or when Qt dropped it because its player was destroyed.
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

std::mutex g_handoffMutex;
}  // namespace

GuiLink::GuiLink(Player* player) : player_(player), guiThread_(player->thread()) {}

bool GuiLink::alive() const {
    std::lock_guard lock(mutex_);
    return player_ != nullptr;
}

bool GuiLink::call(std::function<void(Player&)> work) {
    return send(std::move(work), true);
}
bool GuiLink::post(std::function<void(Player&)> work) {
    return send(std::move(work), false);
}

bool GuiLink::postLatest(std::function<void(Player&)> work) {
    {
        std::lock_guard lock(latestMutex_);
        latest_ = std::move(work);
        if (latestQueued_) return alive();
        latestQueued_ = true;
    }
    // The hand-over takes whatever is newest when it runs; dropped unrun (the player went
    // away), it frees the slot all the same.
    struct Slot {
        explicit Slot(std::shared_ptr<GuiLink> l) : link(std::move(l)) {}
        ~Slot() { take(); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        std::function<void(Player&)> take() {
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
        [slot](Player& f) {
            if (auto w = slot->take()) w(f);
        },
        false);
}

bool GuiLink::send(std::function<void(Player&)> work, bool wait) {
    if (QThread::currentThread() == guiThread_) {
        // Already on the GUI thread (never the case for workers): run in place.
        Player* f = nullptr;
        {
            std::lock_guard lock(mutex_);
            f = player_;
        }
        if (!f) return false;
        work(*f);
        return true;
    }
    auto waiter = std::make_shared<Waiter>();
    {
        auto wake = std::make_shared<WakeOnDestroy>(waiter);
        std::lock_guard lock(mutex_);
        if (!player_) return false;
        Player* f = player_;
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

void GuiLink::detach() {
    {
        std::lock_guard lock(mutex_);
        if (!player_) return;
        player_ = nullptr;
    }
    // Engine callbacks may still hold this link as their user pointer: it stays for the
    // rest of the run, detached.
    static std::mutex retiredMutex;
    static std::vector<std::shared_ptr<GuiLink>> retired;
    std::lock_guard lock(retiredMutex);
    retired.push_back(shared_from_this());
}

std::shared_ptr<GuiLink> linkFromUser(void* user) {
    return user ? static_cast<GuiLink*>(user)->shared_from_this() : nullptr;
}
