#pragma once
// The player as the Linux desktop's media controls see it: MPRIS2 on the session bus
// (org.mpris.MediaPlayer2.tembrola at /org/mpris/MediaPlayer2), which media keys, sound
// menus, lock screens and playerctl speak. It knows no window: the application tells it
// what plays (update) and receives the desktop's commands as signals, queued, so a D-Bus
// call is answered at once whatever the command then shows. GUI thread only.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "shell/mpris_metadata.h"

namespace mpris {

// What the desktop is told.
struct State {
    bool playing = false;  // a station is on (connecting or playing)
    Track track;
    double volume = 0.0;  // the radio volume, 0..1
};

// Asks the copy that holds the bus name to show its window and bring it forward (its Raise
// command); false when no copy answered within timeoutMs.
bool raiseRunningCopy(int timeoutMs = 3000);

class Service : public QObject {
    Q_OBJECT
public:
    // The MIME types the player can open.
    explicit Service(QStringList mimeTypes, QObject* parent = nullptr);
    ~Service() override;

    // Takes the bus name and the object; false, with one line on standard error, when
    // there is no session bus or the name is taken. The player works on without it.
    bool registerOnSessionBus();
    bool isRegistered() const { return registered_; }

    // What plays now; PropertiesChanged tells the desktop what changed, and only that.
    void update(const State& state);
    const State& state() const { return state_; }
    const QStringList& mimeTypes() const { return mimeTypes_; }

    // Called by the adaptors (D-Bus calls arrive on the GUI thread).
    void request(void (Service::*command)());
    void requestOpenUri(const QString& uri);
    void requestVolume(double volume);

signals:
    // The desktop's commands.
    void quitRequested();
    void raiseRequested();
    void playRequested();
    void pauseRequested();
    void stopRequested();
    void playPauseRequested();
    void nextRequested();
    void previousRequested();
    void openUriRequested(const QByteArray& url);  // an http or https link
    void volumeRequested(double volume);           // 0..1

private:
    void sendPropertiesChanged(const QVariantMap& changed);

    QStringList mimeTypes_;
    State state_;
    bool registered_ = false;
    QDBusConnection bus_;
};

}  // namespace mpris
