/*
 * Asks logind over the given D-Bus connection to power off, without waiting. A watcher parented to
 * the application object receives the reply later and logs it. The fallback command is started
 * detached only when the bus is not connected or when the reply shows that logind cannot be
 * reached; a refusal is only logged.
 */
#include "platform/power_off.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QLoggingCategory>
#include <QProcess>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(powerLog, "tembrola.power")

void runFallback(const QStringList& command) {
    // An empty fallback starts nothing and logs nothing.
    if (command.isEmpty()) return;
    // The first element is the program and the rest are its arguments, so no shell parses them.
    const bool started = QProcess::startDetached(command.first(), command.mid(1));
    if (started)
        qCInfo(powerLog) << "power-off: started" << command.join(QLatin1Char(' '));
    else
        qCWarning(powerLog) << "power-off: could not start" << command.join(QLatin1Char(' '));
}

// logind is not there at all (rather than refusing): the fallback may do it.
bool logindMissing(const QDBusError& e) {
    // Any other error type, for example an access denial, counts as a refusal and leaves the
    // fallback unused.
    switch (e.type()) {
        case QDBusError::ServiceUnknown:
        case QDBusError::NoServer:
        case QDBusError::Disconnected:
        case QDBusError::UnknownObject:
        case QDBusError::UnknownInterface:
        case QDBusError::UnknownMethod:
            return true;
        default:
            return false;
    }
}
}  // namespace

void requestPowerOff() {
    requestPowerOff(QDBusConnection::systemBus(),
                    {QStringLiteral("systemctl"), QStringLiteral("poweroff")});
}

void requestPowerOff(const QDBusConnection& bus, const QStringList& fallback) {
    if (!bus.isConnected()) {
        qCWarning(powerLog) << "power-off: no system bus:" << bus.lastError().message();
        runFallback(fallback);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    // The boolean argument of PowerOff.
    call << true;  // interactive
    // Sets the D-Bus flag that lets the service ask for interactive authorization while the call
    // waits.
    call.setInteractiveAuthorizationAllowed(true);
    // Parenting the watcher to the application object keeps it alive after this function returns.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback](QDBusPendingCallWatcher* w) {
                         // deleteLater defers the deletion to the event loop, so w stays usable
                         // for the rest of the lambda.
                         w->deleteLater();
                         const QDBusError error = w->error();
                         if (!error.isValid()) {
                             qCInfo(powerLog) << "power-off: logind accepted the request";
                         } else if (logindMissing(error)) {
                             qCWarning(powerLog)
                                 << "power-off: logind is not there:" << error.message();
                             runFallback(fallback);
                         } else {
                             qCWarning(powerLog)
                                 << "power-off: logind refused:" << error.name() << error.message();
                         }
                     });
}

}  // namespace platform
