#pragma once
// A stand-in desktop notification server (org.freedesktop.Notifications) on the test's
// session bus, which records every Notify call. It answers while the test's Qt events run
// (testsupport::spinUntil does that). A Notify with replaces_id 0 gets a new id; one with
// the id of an earlier notification keeps that id, as real servers do.
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace testsupport {

struct NotifyCall {
    QString appName;
    uint replacesId = 0;
    QString appIcon, summary, body;
    QVariantMap hints;
    uint id = 0;  // the id answered
};

class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Takes the name on the session bus; registered() tells whether it got it.
    NotificationServer();
    ~NotificationServer() override;
    bool registered() const { return registered_; }
    QList<NotifyCall> calls;
    bool markup = true;  // "body-markup" among the capabilities

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    bool registered_ = false;
    uint nextId_ = 0;
};

}  // namespace testsupport
