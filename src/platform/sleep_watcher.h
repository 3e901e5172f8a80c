#pragma once
// The computer going to sleep and waking up, as systemd-logind announces it on the system
// D-Bus (its PrepareForSleep signal: true before a suspend, false after the resume). Where
// there is no system bus or no logind, nothing is announced and nothing fails.
#include <QDBusConnection>
#include <QObject>

namespace platform {

class SleepWatcher : public QObject {
    Q_OBJECT
public:
    // Listens on the system bus.
    explicit SleepWatcher(QObject* parent = nullptr);
    // Listens on another bus.
    SleepWatcher(const QDBusConnection& bus, QObject* parent);
    // The bus is there and the signal subscribed.
    bool listening() const { return listening_; }

signals:
    void goingToSleep();
    void wokeUp();

private slots:
    void onPrepareForSleep(bool start);

private:
    bool listening_ = false;
};

}  // namespace platform
