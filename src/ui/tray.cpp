#include "ui/tray.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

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
    setUpTimer(trayWatch_, this, "trayWatch", 1500);
    connect(&trayWatch_, &QTimer::timeout, this, &Tray::lookForTray);
    connect(icon_, &QSystemTrayIcon::activated, this, &Tray::activated);
    connect(icon_, &QSystemTrayIcon::activated, this, &Tray::onActivated);
    // An icon embedded in the desktop's tray is a widget of ours: its presses are seen
    // before it opens its menu.
    qApp->installEventFilter(this);
}

bool Tray::isEmbeddedIcon(const QObject* o) {
    return o && o->isWidgetType() &&
           qstrcmp(o->metaObject()->className(), "QSystemTrayIconSys") == 0;
}

bool Tray::hasEmbeddedIcon() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (isEmbeddedIcon(w)) return true;
    return false;
}

bool Tray::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
         type != QEvent::MouseButtonDblClick) ||
        !isEmbeddedIcon(watched))
        return false;
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    // The second press of a quick pair comes as a double click: the left button's is the
    // double click, another button's is one more press (two quick middle presses mute and
    // un-mute, as two activations through a notifier service do).
    if (type == QEvent::MouseButtonPress)
        emit pressed(button);
    else if (type == QEvent::MouseButtonDblClick && button == Qt::LeftButton)
        emit doubleClicked();
    else if (type == QEvent::MouseButtonDblClick)
        emit pressed(button);
    else if (type == QEvent::MouseButtonRelease && button == Qt::LeftButton)
        emit clicked();
    return false;
}

bool Tray::withinDoubleClick(const QElapsedTimer& since) {
    return since.isValid() &&
           since.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

// A notifier service tells activations, not presses: an activation is a left press and
// click, the secondary one a middle press, the menu request a right press.
void Tray::onActivated(QSystemTrayIcon::ActivationReason reason) {
    if (hasEmbeddedIcon()) return;  // the presses came through the filter
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            if (withinDoubleClick(lastActivation_)) {
                lastActivation_.invalidate();
                lastDoubleClick_.start();
                emit doubleClicked();
                break;
            }
            lastActivation_.start();
            emit pressed(Qt::LeftButton);
            emit clicked();
            break;
        case QSystemTrayIcon::MiddleClick:
            emit pressed(Qt::MiddleButton);
            break;
        case QSystemTrayIcon::Context:
            emit pressed(Qt::RightButton);
            break;
        case QSystemTrayIcon::DoubleClick:
            lastActivation_.invalidate();
            if (withinDoubleClick(lastDoubleClick_)) {
                lastDoubleClick_.invalidate();  // already answered
                break;
            }
            emit doubleClicked();
            break;
        default:
            break;
    }
}

void Tray::show() {
    icon_->setIcon(idle_);
    icon_->show();
    available_ = lookup_();
    // A notifier service took the icon when there is a tray but no embedded icon: it stays
    // for the run. Otherwise the embedding tray is watched.
    if (!available_ || hasEmbeddedIcon()) trayWatch_.start();
}

void Tray::setTrayLookup(std::function<bool()> lookup) {
    lookup_ = std::move(lookup);
    available_ = lookup_();
}

void Tray::lookForTray() {
    const bool now = lookup_();
    if (now == available_) return;
    available_ = now;
    emit availabilityChanged(now);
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
