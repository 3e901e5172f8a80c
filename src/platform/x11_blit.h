#pragma once
// Puts rows of an RGB32 image straight onto a widget's own X11 window: one PutImage request
// per frame, without the window's repaint machinery (no backing-store synchronisation, no
// paint event, no flush of the top-level window). For a small box that changes 59 times a
// second this is most of the cost of showing it.
//
// It works only on X11 with a 24- or 32-bit TrueColor window in the usual pixel layout and
// an unscaled screen; attach() and put() tell whether it can, and a caller that gets false
// paints through Qt.
#include <QPointer>
#include <QWidget>
#include <cstdint>

class QImage;

namespace platform {

class X11Blit {
public:
    X11Blit() = default;
    ~X11Blit();
    X11Blit(const X11Blit&) = delete;
    X11Blit& operator=(const X11Blit&) = delete;

    // Gives the widget a native window of its own (its siblings stay as they are) and checks
    // that images can be put on it. False: not on X11, or a pixel layout we do not write.
    bool attach(QWidget* widget);
    bool attached() const { return widget_ != nullptr; }

    // Rows [top, bottom) of the image, which has the widget's size, to the same rows of the
    // widget's window. Nothing happens while the widget is hidden or has no window.
    // False when the window cannot take it (then the caller paints through Qt).
    bool put(const QImage& image, int top, int bottom);

private:
    // Remembers the widget's current window and, when images can be put on it, reads its
    // depth and makes its graphics context; asked once per window.
    bool prepareWindow();

    QPointer<QWidget> widget_;    // the box may be destroyed before its analyser
    void* connection_ = nullptr;  // xcb_connection_t, owned by Qt
    uint32_t window_ = 0;
    uint32_t gc_ = 0;
    uint8_t depth_ = 0;
    uint32_t maxRequestBytes_ = 0;
};

}  // namespace platform
