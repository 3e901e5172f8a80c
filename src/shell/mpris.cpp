/*
 * Puts the player on the session bus and speaks for it there. registerOnSessionBus exports the
 * object with its two adaptors, then takes the bus name; only when both succeed does bus_ become
 * the session connection and registered_ turn true, which the destructor and sendPropertiesChanged
 * check. update compares each new State with the last one and sends just the differing properties,
 * while the adaptors' calls come back through request, requestOpenUri and requestVolume as signals
 * queued on the event loop. raiseRunningCopy lets another start of the program ask the copy
 * holding the name to come forward.
 */
#include "shell/mpris.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QThread>
#include <QUrl>
#include <cstdio>

#include "shell/mpris_adaptors.h"

namespace mpris {

namespace {
const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString BusName = QStringLiteral("org.mpris.MediaPlayer2.tembrola");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// One line on standard error; registration failure is reported, not thrown.
void warn(const QString& why) {
    std::fprintf(stderr, "tembrola: media keys and desktop player controls are off: %s\n",
                 qPrintable(why));
}
}  // namespace

bool raiseRunningCopy(int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    // Blocks up to timeoutMs; an error reply or a timeout is not a ReplyMessage, so both give
    // false.
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(
            BusName, ObjectPath, QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise")),
        QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

Service::Service(QStringList mimeTypes, QObject* parent)
    : QObject(parent),
      mimeTypes_(std::move(mimeTypes)),
      bus_(QStringLiteral("tembrola-mpris-unconnected")) {
    setObjectName(QStringLiteral("mprisService"));
    // Parented to the service and deleted with it; ExportAdaptors below exports them with the
    // object.
    new RootAdaptor(this);
    new PlayerAdaptor(this);
}

Service::~Service() {
    // An unregistered service has nothing on the bus to take back.
    if (!registered_) return;
    bus_.unregisterService(BusName);
    bus_.unregisterObject(ObjectPath);
}

bool Service::registerOnSessionBus() {
    if (registered_) return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        warn(QStringLiteral("no session bus (%1)").arg(bus.lastError().message()));
        return false;
    }
    // The object goes first; when the name then fails it is unregistered again, so a failure
    // leaves nothing behind and a later call can try afresh.
    if (!bus.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors)) {
        warn(QStringLiteral("the object %1 is taken").arg(ObjectPath));
        return false;
    }
    if (!bus.registerService(BusName)) {
        const QString why = bus.lastError().message();
        warn(QStringLiteral("the name %1 is taken").arg(BusName) +
             (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
        bus.unregisterObject(ObjectPath);
        return false;
    }
    bus_ = bus;
    registered_ = true;
    return true;
}

void Service::update(const State& state) {
    // The desktop hears only from the GUI thread.
    if (QThread::currentThread() != thread()) {
        // The State is captured by value, so the queued call uses the values given here.
        QMetaObject::invokeMethod(
            this, [this, state] { update(state); }, Qt::QueuedConnection);
        return;
    }
    QVariantMap changed;
    if (state.playing != state_.playing)
        changed.insert(QStringLiteral("PlaybackStatus"),
                       state.playing ? QStringLiteral("Playing") : QStringLiteral("Stopped"));
    const Track& a = state.track;
    const Track& b = state_.track;
    // Metadata goes out whole when any of the four track fields differs. Example: only the volume
    // changes from 0.5 to 0.6, so the signal carries Volume alone.
    if (a.title != b.title || a.station != b.station || a.url != b.url || a.artUrl != b.artUrl)
        changed.insert(QStringLiteral("Metadata"), metadataFor(a));
    if (state.volume != state_.volume) changed.insert(QStringLiteral("Volume"), state.volume);
    // Stored even while unregistered, so the adaptors' property reads match what update was last
    // told.
    state_ = state;
    if (!changed.isEmpty()) sendPropertiesChanged(changed);
}

void Service::sendPropertiesChanged(const QVariantMap& changed) {
    if (!registered_) return;
    QDBusMessage signal =
        QDBusMessage::createSignal(ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the changed properties and an empty list of invalidated
    // names.
    signal << PlayerInterface << changed << QStringList();
    bus_.send(signal);
}

void Service::request(void (Service::*command)()) {
    QMetaObject::invokeMethod(
        this, [this, command] { emit(this->*command)(); }, Qt::QueuedConnection);
}

void Service::requestOpenUri(const QString& uri) {
    // Only stream links; anything else is not ours to open and is left alone.
    const QUrl url(uri, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A link must parse strictly, name a host and use http or https, matching the schemes
    // RootAdaptor announces.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    const QByteArray link = url.toEncoded();
    QMetaObject::invokeMethod(
        this, [this, link] { emit openUriRequested(link); }, Qt::QueuedConnection);
}

void Service::requestVolume(double volume) {
    if (!(volume >= 0.0)) volume = 0.0;  // NaN too
    if (volume > 1.0) volume = 1.0;
    // The clamped value is emitted later, so the D-Bus property write returns first.
    QMetaObject::invokeMethod(
        this, [this, volume] { emit volumeRequested(volume); }, Qt::QueuedConnection);
}

}  // namespace mpris
