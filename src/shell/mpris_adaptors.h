/*
 * RootAdaptor and PlayerAdaptor are created by Service's constructor as its children and exported
 * with it on the bus. Their properties read the Service's state and MIME types, and their method
 * slots and writable properties go through Service::request, requestOpenUri and requestVolume, so
 * every desktop command reaches the application as a queued Service signal. Neither keeps state of
 * its own beyond the Service pointer.
 */
#pragma once
// The two MPRIS2 interfaces over mpris::Service: the names, types and spellings are the
// interfaces' own (their properties and methods are read and called by name over D-Bus).
#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

#include "shell/mpris.h"

namespace mpris {

class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit RootAdaptor(Service* service) : QDBusAbstractAdaptor(service), service_(service) {}

    // Quit and Raise are both forwarded below, so both are offered.
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Tembrola"); }
    QString desktopEntry() const { return QStringLiteral("tembrola"); }
    // The same two schemes that requestOpenUri accepts.
    QStringList supportedUriSchemes() const {
        return {QStringLiteral("http"), QStringLiteral("https")};
    }
    QStringList supportedMimeTypes() const { return service_->mimeTypes(); }

public slots:
    void Raise() { service_->request(&Service::raiseRequested); }
    void Quit() { service_->request(&Service::quitRequested); }

private:
    Service* service_;
};

class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canControl)
    Q_PROPERTY(bool CanGoPrevious READ canControl)
    Q_PROPERTY(bool CanPlay READ canControl)
    Q_PROPERTY(bool CanPause READ canControl)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit PlayerAdaptor(Service* service) : QDBusAbstractAdaptor(service), service_(service) {}

    // A radio station is never paused: it plays or it is off.
    QString playbackStatus() const {
        return service_->state().playing ? QStringLiteral("Playing") : QStringLiteral("Stopped");
    }
    // The same getter backs Rate, MinimumRate and MaximumRate, so all three read 1.
    double rate() const { return 1.0; }
    void setRate(double) {}  // a live stream plays at its own pace
    QVariantMap metadata() const { return metadataFor(service_->state().track); }
    double volume() const { return service_->state().volume; }
    // Goes through requestVolume, which clamps and emits a signal; Volume reads the new value only
    // after the application calls update with it.
    void setVolume(double v) { service_->requestVolume(v); }
    // A live stream has no position to report.
    qlonglong position() const { return 0; }
    bool canSeek() const { return false; }
    // One getter backs CanControl and the four play and skip properties.
    bool canControl() const { return true; }

public slots:
    void Next() { service_->request(&Service::nextRequested); }
    void Previous() { service_->request(&Service::previousRequested); }
    // Forwarded as a pause request, though playbackStatus reports only Playing or Stopped.
    void Pause() { service_->request(&Service::pauseRequested); }
    void PlayPause() { service_->request(&Service::playPauseRequested); }
    void Stop() { service_->request(&Service::stopRequested); }
    void Play() { service_->request(&Service::playRequested); }
    // Seeking has no effect, matching CanSeek false.
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString& uri) { service_->requestOpenUri(uri); }

signals:
    void Seeked(qlonglong Position);

private:
    // Not owned: the service is the adaptor's parent, so it outlives the adaptor.
    Service* service_;
};

}  // namespace mpris
