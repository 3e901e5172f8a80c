/*
 * Subscribes to logind's PrepareForSleep signal on the given D-Bus connection and re-emits it as
 * goingToSleep or wokeUp. All setup happens in the constructor. When the bus is not connected or
 * the subscription is refused, listening_ stays false and the object never emits.
 */
#include "platform/sleep_watcher.h"

#include <QDBusError>
#include <QLoggingCategory>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(sleepLog, "tembrola.sleep")
}

SleepWatcher::SleepWatcher(QObject* parent) : SleepWatcher(QDBusConnection::systemBus(), parent) {}

SleepWatcher::SleepWatcher(const QDBusConnection& bus, QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("sleepWatcher"));
    if (!bus.isConnected()) return;
    // QDBusConnection::connect is not a const member, so the const reference is copied into a
    // local before subscribing.
    QDBusConnection connection = bus;
    listening_ = connection.connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
    if (!listening_)
        qCInfo(sleepLog) << "sleep: not announced:" << connection.lastError().message();
}

void SleepWatcher::onPrepareForSleep(bool start) {
    qCInfo(sleepLog) << (start ? "sleep: going to sleep" : "sleep: woke up");
    if (start)
        emit goingToSleep();
    else
        emit wokeUp();
}

}  // namespace platform
