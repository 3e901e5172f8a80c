#pragma once
// The hand-over from worker and engine threads to the player on the GUI thread.
//
// call() runs a piece of work on the GUI thread and waits until it has run: the
// synchronous hand-over of the connection worker. If the player goes away meanwhile the
// work is dropped, call() returns false and the worker simply ends. post() hands work over
// without waiting; the engine's callback threads use it, because the GUI thread may itself
// be waiting for those threads inside a stream or output release.
//
// with() runs a short piece of work on the calling thread while the player is kept
// alive; only its atomic shared values (stream handle, volume, stream kind) are touched
// that way.
//
// A link outlives its player: the engine's callbacks get it as their user pointer, and one
// that still runs after the player has gone finds the link detached and does nothing.
#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class Player;

class GuiLink : public std::enable_shared_from_this<GuiLink> {
public:
    explicit GuiLink(Player* player);

    bool call(std::function<void(Player&)> work);
    bool post(std::function<void(Player&)> work);
    // post() for work of which only the newest counts (the current title): while work handed
    // over this way waits in the GUI queue, newer work replaces it instead of queueing
    // behind it, so a stream that changes its title faster than the window can follow
    // leaves one waiting hand-over, not thousands.
    bool postLatest(std::function<void(Player&)> work);
    template <class F>
    bool with(F&& work) {
        std::lock_guard lock(mutex_);
        if (!player_) return false;
        work(*player_);
        return true;
    }
    // The player is going away: later work is dropped. The link itself is kept for the
    // rest of the run (see above).
    void detach();
    bool alive() const;

    // Counts output teardowns; a worker that sees it change while connecting ends quietly.
    std::atomic<quint64> outputGeneration{0};
    // Set while an encoding switch reconnects; holds back the lost-signal restart.
    std::atomic<int> EncodingReconnect{0};

private:
    bool send(std::function<void(Player&)> work, bool wait);
    mutable std::mutex mutex_;
    std::mutex latestMutex_;
    std::function<void(Player&)> latest_;  // postLatest() work not yet run
    bool latestQueued_ = false;                // a hand-over of latest_ waits in the GUI queue
    Player* player_;
    QThread* guiThread_;
};

// The link behind an engine callback's user pointer; null for a null pointer.
std::shared_ptr<GuiLink> linkFromUser(void* user);
