#pragma once
// Keeps a top-level window out of the taskbar (and the pager) on X11 desktops by the
// window manager hints _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER. Elsewhere
// it does nothing. With skip false the window gets its taskbar entry back.
class QWidget;

namespace platform {
void setSkipTaskbar(QWidget* window, bool skip = true);
}
