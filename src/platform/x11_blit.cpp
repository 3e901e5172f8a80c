#include "platform/x11_blit.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <bit>
#include <cstdlib>

namespace platform {

namespace {

xcb_connection_t* xcbConnection() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The visual of a window, looked up in the server's list.
const xcb_visualtype_t* findVisual(xcb_connection_t* c, xcb_visualid_t id) {
    for (auto s = xcb_setup_roots_iterator(xcb_get_setup(c)); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == id) return v.data;
    return nullptr;
}

// Pixels of this depth are stored in 32 bits, each row a whole number of 32-bit units.
bool thirtyTwoBitPixels(xcb_connection_t* c, uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth)
            return f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    return false;
}

}  // namespace

X11Blit::~X11Blit() {
    // The connection belongs to the application; it is still there while qGuiApp is.
    if (gc_ && connection_ && xcbConnection() == connection_) {
        auto* c = static_cast<xcb_connection_t*>(connection_);
        xcb_free_gc(c, gc_);
        xcb_flush(c);
    }
}

bool X11Blit::attach(QWidget* widget) {
    xcb_connection_t* c = widget ? xcbConnection() : nullptr;
    if (!c) return false;
    // QImage's RGB32 pixels are 32-bit words in the machine's byte order: the server must
    // read them in the same order.
    const bool littleEndian = std::endian::native == std::endian::little;
    if (xcb_get_setup(c)->image_byte_order !=
        (littleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST))
        return false;
    // A native window for this widget alone: without the attribute Qt would give every
    // sibling one as well.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    widget->setAttribute(Qt::WA_NativeWindow);
    widget_ = widget;
    connection_ = c;

    // Requests longer than the server takes are split by rows.
    maxRequestBytes_ = xcb_get_maximum_request_length(c) * 4u;
    return true;
}

bool X11Blit::prepareWindow() {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    const auto window = static_cast<xcb_window_t>(widget_->internalWinId());
    if (gc_) {
        xcb_free_gc(c, gc_);
        gc_ = 0;
    }
    window_ = window;
    depth_ = 0;
    if (!window) return false;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    bool usable = false;
    if (geometry && attributes) {
        const xcb_visualtype_t* v = findVisual(c, attributes->visual);
        usable = v && v->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v->red_mask == 0xff0000u &&
                 v->green_mask == 0xff00u && v->blue_mask == 0xffu &&
                 (geometry->depth == 24 || geometry->depth == 32) &&
                 thirtyTwoBitPixels(c, geometry->depth);
        if (usable) depth_ = geometry->depth;
    }
    std::free(geometry);
    std::free(attributes);
    if (!usable) return false;
    gc_ = xcb_generate_id(c);
    const uint32_t noExposures = 0;
    xcb_create_gc(c, gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return true;
}

bool X11Blit::put(const QImage& image, int top, int bottom) {
    if (!widget_ || !widget_->isVisible()) return true;  // nothing to show it on
    // A scaled screen has more device pixels than the image: Qt scales it, we do not.
    if (image.format() != QImage::Format_RGB32 || image.size() != widget_->size() ||
        widget_->devicePixelRatioF() != 1.0)
        return false;
    if (static_cast<uint32_t>(widget_->internalWinId()) != window_ && !prepareWindow())
        return false;
    if (!gc_) return false;
    auto* c = static_cast<xcb_connection_t*>(connection_);
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height());
    const uint32_t rowBytes = static_cast<uint32_t>(image.bytesPerLine());
    const uint32_t rowsPerRequest =
        std::max<uint32_t>(1, (maxRequestBytes_ > 64 ? maxRequestBytes_ - 64 : 0) / rowBytes);
    for (int y = top; y < bottom;) {
        const int rows = std::min<int>(bottom - y, static_cast<int>(rowsPerRequest));
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_,
                      static_cast<uint16_t>(image.width()), static_cast<uint16_t>(rows), 0,
                      static_cast<int16_t>(y), 0, depth_, rowBytes * static_cast<uint32_t>(rows),
                      image.constScanLine(y));
        y += rows;
    }
    xcb_flush(c);
    return true;
}

}  // namespace platform
