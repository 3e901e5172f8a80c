/*
 * Exports this object's slots on the session bus under the notification service's path and name
 * and answers them for the test. Registration happens in the constructor and is undone in the
 * destructor only when it fully succeeded. Each Notify is appended to calls with the id it was
 * answered.
 */
#include "notification_server.h"

namespace testsupport {

namespace {
const QString Name = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
}  // namespace

NotificationServer::NotificationServer() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Short-circuits: the name is requested only once the object is exported.
    registered_ = bus.isConnected() &&
                  bus.registerObject(Path, this, QDBusConnection::ExportAllSlots) &&
                  bus.registerService(Name);
}

NotificationServer::~NotificationServer() {
    if (!registered_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(Name);
    bus.unregisterObject(Path);
}

QStringList NotificationServer::GetCapabilities() {
    QStringList caps{QStringLiteral("body")};
    // Read at each call, so a test may switch markup between notifications.
    if (markup) caps << QStringLiteral("body-markup");
    return caps;
}

uint NotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                const QString& summary, const QString& body,
                                const QStringList& /*actions*/, const QVariantMap& hints,
                                int /*expireTimeout*/) {
    bool known = false;
    // Ids start at 1, so replacesId 0 never matches. With answered ids 1 and 2, replacesId 2 keeps
    // 2 and replacesId 7 gets 3.
    for (const NotifyCall& c : calls) known = known || c.id == replacesId;
    const uint id = replacesId != 0 && known ? replacesId : ++nextId_;
    calls << NotifyCall{appName, replacesId, appIcon, summary, body, hints, id};
    return id;
}

void NotificationServer::CloseNotification(uint) {}

// The non-const references are D-Bus out arguments, sent back with the returned string.
QString NotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                 QString& specVersion) {
    vendor = QStringLiteral("tembrola-tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("stand-in");
}

}  // namespace testsupport
