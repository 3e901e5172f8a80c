#pragma once
// Keeps a top-level window out of the taskbar (and the pager) on X11 desktops by the
// window manager hints _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER. Elsewhere
// it does nothing.
class QWidget;

namespace platform {
void setSkipTaskbar(QWidget* window);
}
