#pragma once
// The desktop notification of a new title: org.freedesktop.Notifications on the session bus,
// the station as summary, the title as body, the station's picture as icon. Each one takes
// the place of the one before (replaces_id), so a station that changes its title often
// leaves one notification, not a pile. It knows no window and no title rules: the
// application decides which titles are announced and sends them to announce(). While it is
// off it sends nothing. Without a session bus or a notification server it does nothing and
// says so once on standard error. GUI thread only.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

class QDBusPendingCallWatcher;

class TitleNotifier : public QObject {
    Q_OBJECT
public:
    explicit TitleNotifier(QObject* parent = nullptr);

    bool isEnabled() const { return enabled_; }
    // The id the server gave the last notification (0: none yet).
    uint lastId() const { return lastId_; }

    // The body text as sent: escaped for a server that reads markup in bodies.
    static QString bodyText(const QString& title, bool markup);

public slots:
    void setEnabled(bool on);
    // A new title of `station`; `icon` is a file:// address or an icon name (may be empty).
    void announce(const QString& station, const QString& title, const QString& icon);

private:
    struct Note {
        QString summary, body, icon;
    };
    void sendNext();
    void askCapabilities();
    void onCapabilities(QDBusPendingCallWatcher* call);
    void onNotified(QDBusPendingCallWatcher* call);
    void failed(const QString& why);
    bool connectBus();

    bool enabled_ = false;
    bool busTried_ = false;
    std::optional<QDBusConnection> bus_;
    bool capabilitiesKnown_ = false;
    bool markup_ = false;
    bool busy_ = false;            // a call is on its way: the next note waits for its answer
    std::optional<Note> waiting_;  // the newest note not yet sent
    uint lastId_ = 0;
    bool warned_ = false;
};
