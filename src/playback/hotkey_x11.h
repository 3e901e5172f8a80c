#pragma once
// The global mute key Alt+M: a key grab on the X11 root window (also with NumLock and
// CapsLock held), watched on an X connection of its own. Absent without X11.
#include <QObject>
#include <functional>

class QSocketNotifier;

class HotKeyGrab : public QObject {
    Q_OBJECT
public:
    // Grabs Alt+M; pressed runs on the GUI thread at every press. isActive() tells whether
    // the grab is in place (false without X11 or when another client holds the key).
    explicit HotKeyGrab(std::function<void()> pressed, QObject* parent = nullptr);
    ~HotKeyGrab() override;
    bool isActive() const { return active_; }

private:
    void readEvents();
    std::function<void()> pressed_;
    void* display_ = nullptr;  // Display*
    unsigned long root_ = 0;
    int keycode_ = 0;
    bool active_ = false;
    QSocketNotifier* notifier_ = nullptr;
};
