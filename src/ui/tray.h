#pragma once
// The tray icon: always there, with the main menu; it animates while a station plays and
// its tool tip names the station or the title. Whether the desktop has a tray for it at all
// is watched for the whole run.
#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>

class QMenu;

class Tray : public QObject {
    Q_OBJECT
public:
    Tray(QList<QIcon> frames, QIcon idle, QMenu* menu, QObject* parent = nullptr);

    void show();
    void setHint(const QString& text);  // shown as it is, markup included
    void startAnimation();
    void stopAnimation();  // also gives the tray the idle icon
    bool isAnimating() const { return animation_.isActive(); }
    QSystemTrayIcon* icon() const { return icon_; }
    // The desktop shows the icon: it has a tray that embeds it or a notifier service that
    // takes it. Known from show() on.
    bool isAvailable() const { return available_; }
    // How a tray is looked for: the system's own look (QSystemTrayIcon's) unless another is
    // given, as for a desktop the program cannot see. Looks at once.
    void setTrayLookup(std::function<bool()> lookup);

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);
    // A tray came up (the player started with the session before the desktop's panel), or
    // the one there went away.
    void availabilityChanged(bool available);
    // The icon's buttons: a button pressed on it (the right one before its menu opens), a
    // left click, a left double click. Where the desktop's tray embeds the icon the presses
    // come as they happen; through a desktop's notifier service, as it reports them: such a
    // service tells single activations only, and two of them within the double-click
    // interval are the double click.
    void pressed(Qt::MouseButton button);
    void clicked();
    void doubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    static bool isEmbeddedIcon(const QObject* o);
    static bool hasEmbeddedIcon();
    void lookForTray();
    static bool withinDoubleClick(const QElapsedTimer& since);

    QList<QIcon> frames_;
    QIcon idle_;
    QSystemTrayIcon* icon_;
    QTimer animation_;  // 125 ms per frame while playing
    int frame_ = 0;
    // An embedding tray is looked for every 1.5 s: Qt installs the icon in one that comes up
    // later but tells nobody. (A notifier service is looked for once, at the start, as Qt
    // does; the icon then lives there.)
    QTimer trayWatch_;
    std::function<bool()> lookup_ = &QSystemTrayIcon::isSystemTrayAvailable;
    bool available_ = false;
    // The last single activation, and the last double click made of two: a service that
    // reports the double click as well is not answered twice.
    QElapsedTimer lastActivation_, lastDoubleClick_;
};
