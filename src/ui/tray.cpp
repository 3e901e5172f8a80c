#include "ui/tray.h"

#include <QMenu>

#include "core/named_timer.h"
#include "ui/hints.h"

Tray::Tray(QList<QIcon> frames, QIcon idle, QMenu* menu, QObject* parent)
    : QObject(parent), frames_(std::move(frames)), idle_(std::move(idle)) {
    setObjectName(QStringLiteral("tray"));
    icon_ = new QSystemTrayIcon(idle_, this);
    icon_->setObjectName(QStringLiteral("trayIcon"));
    icon_->setContextMenu(menu);
    setUpTimer(animation_, this, "trayAnimation", 125);
    connect(&animation_, &QTimer::timeout, this, [this] {
        if (frames_.isEmpty()) return;
        frame_ = (frame_ + 1) % frames_.size();
        icon_->setIcon(frames_[frame_]);
    });
    connect(icon_, &QSystemTrayIcon::activated, this, &Tray::activated);
}

void Tray::show() {
    icon_->setIcon(idle_);
    icon_->show();
}

void Tray::setHint(const QString& text) {
    icon_->setToolTip(hints::plainToolTip(text));
}

void Tray::startAnimation() {
    frame_ = 0;
    animation_.start();
}

void Tray::stopAnimation() {
    animation_.stop();
    icon_->setIcon(idle_);
}
