/*
 * Serves the StatusNotifierWatcher D-Bus object on a private connection and drives registered tray
 * items by calling their methods. The watcher records every item that registers.
 * StatusNotifierHost owns the connection and the watcher, exports the watcher's slots, signals and
 * properties, and claims the watcher's service name; all its button methods target the last item
 * recorded. The destructor releases the name and object before closing the connection.
 */
#include "status_notifier_host.h"

#include <QDBusMessage>

namespace testsupport {

namespace {
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
}  // namespace

void StatusNotifierWatcherStandIn::RegisterStatusNotifierItem(const QString& serviceOrPath) {
    // An item names its bus name, or only its object path on the caller's connection.
    Item item{serviceOrPath, QStringLiteral("/StatusNotifierItem")};
    // Given only a path, the bus name is the caller's unique name from message(), which is valid
    // only while a D-Bus call is being handled; e.g. ":1.5" registering "/Tray" is stored as
    // {":1.5", "/Tray"}.
    if (serviceOrPath.startsWith(QLatin1Char('/'))) item = {message().service(), serviceOrPath};
    registered << item;
    // Service and path are joined with no separator, e.g. ":1.5/Tray".
    items_ << item.service + item.path;
    emit StatusNotifierItemRegistered(item.service + item.path);
}

StatusNotifierHost::StatusNotifierHost(const QString& busAddress)
    : name_(QStringLiteral("status-notifier-host-%1").arg(quintptr(this))),
      bus_(QDBusConnection::connectToBus(busAddress, name_)),
      watcher_(std::make_unique<StatusNotifierWatcherStandIn>()) {
    // ok_ holds only when all three steps succeed; the later ones are skipped after the first
    // failure.
    ok_ = bus_.isConnected() &&
          bus_.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher_.get(),
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                  QDBusConnection::ExportAllProperties) &&
          bus_.registerService(WatcherService);
}

StatusNotifierHost::~StatusNotifierHost() {
    bus_.unregisterService(WatcherService);
    bus_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    QDBusConnection::disconnectFromBus(name_);
}

QString StatusNotifierHost::item() const {
    return watcher_->registered.isEmpty() ? QString() : watcher_->registered.last().service;
}

bool StatusNotifierHost::call(const QString& method) {
    if (watcher_->registered.isEmpty()) return false;
    const StatusNotifierWatcherStandIn::Item& item = watcher_->registered.last();
    QDBusMessage m = QDBusMessage::createMethodCall(item.service, item.path, ItemInterface, method);
    // The two integers fill the x and y arguments that Activate, SecondaryActivate and ContextMenu
    // take.
    m << 10 << 10;  // where on the screen the tray was pressed
    // Blocks for up to 5 seconds; an error reply or a time-out both give false.
    return bus_.call(m, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

bool StatusNotifierHost::activate() {
    return call(QStringLiteral("Activate"));
}

bool StatusNotifierHost::secondaryActivate() {
    return call(QStringLiteral("SecondaryActivate"));
}

bool StatusNotifierHost::contextMenu() {
    return call(QStringLiteral("ContextMenu"));
}

bool StatusNotifierHost::doubleActivate() {
    // The second activation is sent only if the first got a reply.
    return activate() && activate();
}

}  // namespace testsupport
