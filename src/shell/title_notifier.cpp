/*
 * Sends each announced title to the desktop's Notify method, one call at a time. While a call is
 * in flight (busy_), a new announce only replaces the single waiting note. The first send asks
 * GetCapabilities to learn whether bodies are read as markup. Each reply's id becomes the replaces
 * id of the next notification. Errors clear that knowledge so a new server starts afresh, and only
 * the first failure is printed.
 */
#include "shell/title_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString AppName = QStringLiteral("Tembrola");
// Applied to every asynchronous call.
constexpr int CallTimeoutMs = 5000;

QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(Service, Path, Interface, method);
}

// One line: a station text may hold line breaks.
QString oneLine(QString s) {
    // "\r\n" goes first so a two-character line end becomes one space, not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s.trimmed();
}
}  // namespace

TitleNotifier::TitleNotifier(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("titleNotifier"));
}

QString TitleNotifier::bodyText(const QString& title, bool markup) {
    // A markup-reading server would take "<" or "&" in a title as markup, so escaping shows them
    // as text.
    return markup ? title.toHtmlEscaped() : title;
}

void TitleNotifier::setEnabled(bool on) {
    enabled_ = on;
    // Drops a queued note. A call already in flight still finishes and updates lastId_.
    if (!on) waiting_.reset();
}

void TitleNotifier::announce(const QString& station, const QString& title, const QString& icon) {
    if (!enabled_) return;
    QString summary = oneLine(station);
    if (summary.isEmpty()) summary = AppName;
    // Only the newest title counts: one still waiting for the answer to the call before it is
    // replaced.
    waiting_ = Note{summary, title, icon};
    if (!busy_) sendNext();
}

bool TitleNotifier::connectBus() {
    // The bus is tried once only: after a failure every later note is dropped at once.
    if (!busTried_) {
        busTried_ = true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected())
            bus_ = bus;
        else
            failed(QStringLiteral("no session bus (%1)").arg(bus.lastError().message()));
    }
    return bus_.has_value();
}

void TitleNotifier::sendNext() {
    if (!waiting_ || busy_) return;
    if (!connectBus()) {
        waiting_.reset();
        return;
    }
    if (!capabilitiesKnown_) {
        // The note stays in waiting_; onCapabilities calls sendNext again.
        askCapabilities();
        return;
    }
    const Note note = *waiting_;
    waiting_.reset();
    QVariantMap hints;
    if (!note.icon.isEmpty()) hints.insert(QStringLiteral("image-path"), note.icon);
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tembrola"));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(0)));  // low
    QDBusMessage m = call(QStringLiteral("Notify"));
    // lastId_ is 0 before the first reply, which asks for a new notification rather than a
    // replacement. The empty list means no actions, and -1 leaves the expiry to the server.
    m << AppName << lastId_ << note.icon << note.summary << bodyText(note.body, markup_)
      << QStringList() << hints << int(-1);
    // Set before the call, so announce meanwhile only replaces waiting_.
    busy_ = true;
    // The watcher is deleted through deleteLater in the finished handler.
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(m, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &TitleNotifier::onNotified);
}

void TitleNotifier::askCapabilities() {
    busy_ = true;
    auto* watcher = new QDBusPendingCallWatcher(
        bus_->asyncCall(call(QStringLiteral("GetCapabilities")), CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &TitleNotifier::onCapabilities);
}

void TitleNotifier::onCapabilities(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    busy_ = false;
    const QDBusPendingReply<QStringList> reply = *watcher;
    if (reply.isError()) {
        // No server: this title goes unannounced; the next one asks again.
        waiting_.reset();
        failed(reply.error().message());
        return;
    }
    markup_ = reply.value().contains(QStringLiteral("body-markup"));
    capabilitiesKnown_ = true;
    sendNext();
}

void TitleNotifier::onNotified(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    busy_ = false;
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
        // The server went away: a new one is asked what it can do, and knows no old id.
        capabilitiesKnown_ = false;
        lastId_ = 0;
        failed(reply.error().message());
    } else {
        lastId_ = reply.value();
    }
    // Sends a note that arrived during the call. After an error, capabilities are asked for first.
    sendNext();
}

void TitleNotifier::failed(const QString& why) {
    if (warned_) return;
    warned_ = true;
    std::fprintf(stderr, "tembrola: no desktop notifications of new titles: %s\n", qPrintable(why));
}
