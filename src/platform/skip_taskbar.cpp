#include "platform/skip_taskbar.h"

#include <QtGui/qguiapplication_platform.h>

#include <QGuiApplication>
#include <QWidget>

// Xlib after Qt: its macros clash with Qt names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

void setSkipTaskbar(QWidget* window, bool skip) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window) return;
    Display* dpy = x11->display();
    if (!dpy) return;
    const Window win = static_cast<Window>(window->winId());
    const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
    const Atom wanted[2] = {XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False),
                            XInternAtom(dpy, "_NET_WM_STATE_SKIP_PAGER", False)};

    // The property itself: what a window manager reads when it manages the window, and
    // what stays when no window manager runs. Other states are kept.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Atom atoms[64];
    int n = 0;
    if (XGetWindowProperty(dpy, win, state, 0, 60, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == XA_ATOM && format == 32) {
            const auto* have = reinterpret_cast<const long*>(data);  // 32-bit items come as long
            for (unsigned long i = 0; i < count && n < 60; ++i) {
                const auto a = static_cast<Atom>(have[i]);
                if (a != wanted[0] && a != wanted[1]) atoms[n++] = a;
            }
        }
        XFree(data);
    }
    if (skip)
        for (Atom a : wanted) atoms[n++] = a;
    XChangeProperty(dpy, win, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(atoms), n);

    // A mapped window: ask the window manager as well (EWMH client message to the root).
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win;
    ev.xclient.message_type = state;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    ev.xclient.data.l[1] = static_cast<long>(wanted[0]);
    ev.xclient.data.l[2] = static_cast<long>(wanted[1]);
    ev.xclient.data.l[3] = 1;  // normal application
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(dpy);
}

}  // namespace platform
