#include "playback/hotkey_x11.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <atomic>

// Xlib after Qt: its macros (Status, None, KeyPress ...) clash with Qt's headers.
// clang-format off
#include <X11/Xlib.h>
#include <X11/keysym.h>
// clang-format on

namespace {
// Errors of our own grab (BadAccess when another client holds Alt+M) are only noted.
std::atomic<bool> g_grabFailed{false};
int ignoreError(Display*, XErrorEvent*) {
    g_grabFailed = true;
    return 0;
}
// Alt alone, and with NumLock (Mod2) and CapsLock (Lock) in any combination.
const unsigned int kModifiers[] = {Mod1Mask, Mod1Mask | Mod2Mask, Mod1Mask | LockMask,
                                   Mod1Mask | Mod2Mask | LockMask};
}  // namespace

HotKeyGrab::HotKeyGrab(std::function<void()> pressed, QObject* parent)
    : QObject(parent), pressed_(std::move(pressed)) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return;
    display_ = dpy;
    root_ = DefaultRootWindow(dpy);
    keycode_ = XKeysymToKeycode(dpy, XK_m);
    if (keycode_ == 0) return;
    g_grabFailed = false;
    XErrorHandler old = XSetErrorHandler(ignoreError);
    for (unsigned int mods : kModifiers)
        XGrabKey(dpy, keycode_, mods, root_, False, GrabModeAsync, GrabModeAsync);
    XSync(dpy, False);
    XSetErrorHandler(old);
    active_ = !g_grabFailed;
    notifier_ = new QSocketNotifier(ConnectionNumber(dpy), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

HotKeyGrab::~HotKeyGrab() {
    if (!display_) return;
    auto* dpy = static_cast<Display*>(display_);
    delete notifier_;
    if (keycode_) {
        XErrorHandler old = XSetErrorHandler(ignoreError);
        for (unsigned int mods : kModifiers) XUngrabKey(dpy, keycode_, mods, root_);
        XSync(dpy, False);
        XSetErrorHandler(old);
    }
    XCloseDisplay(dpy);
}

void HotKeyGrab::readEvents() {
    auto* dpy = static_cast<Display*>(display_);
    bool fire = false;
    while (XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == KeyPress && static_cast<int>(ev.xkey.keycode) == keycode_) fire = true;
    }
    if (fire && pressed_) pressed_();
}
