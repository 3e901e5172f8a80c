#pragma once
// A desktop tray of the StatusNotifierItem kind (KDE Plasma's, GNOME's AppIndicator
// extension, most Wayland panels), as small as a test needs: it owns
// org.kde.StatusNotifierWatcher on a bus of the test's own, says that a host is there, takes
// the items that register, and presses an item's buttons the way such a tray does, by its
// Activate, SecondaryActivate and ContextMenu calls.
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace testsupport {

class StatusNotifierWatcherStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    QStringList items() const { return items_; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // Bus name and object path of each registered item, in order.
    struct Item {
        QString service, path;
    };
    QList<Item> registered;

public slots:
    void RegisterStatusNotifierItem(const QString& serviceOrPath);
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    QStringList items_;
};

class StatusNotifierHost {
public:
    // Serves the watcher on the bus at busAddress; ok() tells whether it got the name.
    explicit StatusNotifierHost(const QString& busAddress);
    ~StatusNotifierHost();
    StatusNotifierHost(const StatusNotifierHost&) = delete;
    StatusNotifierHost& operator=(const StatusNotifierHost&) = delete;

    bool ok() const { return ok_; }
    // The last item that registered (its bus name), empty while none did.
    QString item() const;
    // The tray's buttons on the last item: the left button (Activate), the middle one
    // (SecondaryActivate), the right one (ContextMenu), and a double click, which such a tray
    // passes on as two activations in quick succession. False when the item did not answer.
    bool activate();
    bool secondaryActivate();
    bool contextMenu();
    bool doubleActivate();

private:
    bool call(const QString& method);
    QString name_;
    QDBusConnection bus_;
    std::unique_ptr<StatusNotifierWatcherStandIn> watcher_;
    bool ok_ = false;
};

}  // namespace testsupport
