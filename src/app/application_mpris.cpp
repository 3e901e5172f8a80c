// The desktop's media controls (media keys, sound menus, playerctl): what plays, the radio
// volume and the station's title told to the MPRIS2 service, and its commands carried out
// the way the window's own controls do them.
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <array>

#include "app/application.h"
#include "playback/stream_title.h"
#include "shell/mpris.h"
#include "stations/station_archive.h"

namespace {
// What the engine opens: MP3 itself; AAC, Ogg Vorbis and Opus and FLAC through its FFmpeg
// module; M3U and PLS playlist links.
QStringList playableMimeTypes() {
    return {QStringLiteral("audio/mpeg"),      QStringLiteral("audio/aac"),
            QStringLiteral("audio/aacp"),      QStringLiteral("audio/ogg"),
            QStringLiteral("application/ogg"), QStringLiteral("audio/opus"),
            QStringLiteral("audio/flac"),      QStringLiteral("audio/x-flac"),
            QStringLiteral("audio/x-mpegurl"), QStringLiteral("audio/mpegurl"),
            QStringLiteral("audio/x-scpls")};
}
}  // namespace

void Application::wireMediaControls() {
    mediaControls_ = std::make_unique<mpris::Service>(playableMimeTypes());
    mpris::Service* m = mediaControls_.get();
    connect(m, &mpris::Service::playRequested, this, &Application::mediaPlay);
    connect(m, &mpris::Service::pauseRequested, this, &Application::mediaStop);
    connect(m, &mpris::Service::stopRequested, this, &Application::mediaStop);
    connect(m, &mpris::Service::playPauseRequested, this, [this] {
        if (isIdle())
            mediaPlay();
        else
            mediaStop();
    });
    connect(m, &mpris::Service::nextRequested, this, [this] { mediaStep(1); });
    connect(m, &mpris::Service::previousRequested, this, [this] { mediaStep(-1); });
    connect(m, &mpris::Service::openUriRequested, this, &Application::openStreamLink);
    connect(m, &mpris::Service::volumeRequested, this, [this](double volume) {
        window_->setRadioVolumePosition(qBound(0, qRound(volume * 100.0), 100));
    });
    connect(m, &mpris::Service::raiseRequested, this, &Application::mediaRaise);
    connect(m, &mpris::Service::quitRequested, this, &Application::mediaQuit);

    // A station button pressed by the user plays its own station again, URLBox its archive.
    connect(window_.get(), &MainWindow::stationButtonClicked, this, [this] {
        if (!pressingForDesktop_) openedLink_.clear();
    });
    connect(&player_, &Player::connecting, this, [this] { announcedName_.clear(); });
    connect(&player_, &Player::stationNameReceived, this, [this](const QByteArray& name) {
        announcedName_ = decodeStreamText(name, player_.stationAnsi()).trimmed();
    });

    // What the desktop is told follows the station display, the title and the volume.
    connect(this, &Application::stationOnChanged, this, &Application::updateMediaControlsSoon);
    connect(&player_, &Player::connecting, this, &Application::updateMediaControlsSoon);
    connect(&player_, &Player::stationNameReceived, this, &Application::updateMediaControlsSoon);
    connect(&player_, &Player::titleReceived, this, &Application::updateMediaControlsSoon);
    connect(window_.get(), &MainWindow::radioVolumeMoved, this,
            &Application::updateMediaControlsSoon);
}

void Application::registerMediaControls() {
    updateMediaControls();
    mediaControls_->registerOnSessionBus();
}

void Application::updateMediaControlsSoon() {
    if (mediaUpdatePending_) return;
    mediaUpdatePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            mediaUpdatePending_ = false;
            updateMediaControls();
        },
        Qt::QueuedConnection);
}

void Application::updateMediaControls() {
    mpris::State s;
    s.volume = window_->radioVolumePosition() / 100.0;
    s.playing = !isIdle();
    const int station = player_.station();
    if (s.playing && StationPresets::isButton(station)) {
        s.track.title = window_->titleText();
        if (station == StationPresets::ArchiveButton) {
            // URLBox's station is named by its stream.
            const QByteArray link = openedLink_.isEmpty() ? archive_->lastLink() : openedLink_;
            s.track.url = QString::fromUtf8(link);
            s.track.station = announcedName_.isEmpty() ? s.track.url : announcedName_;
        } else {
            s.track.url = QString::fromUtf8(stations_.row(station).url);
            s.track.station = player_.stationName();
        }
        s.track.artUrl = stationLogoUrl(station);
    }
    mediaControls_->update(s);
}

// The logo buttons without a caption show their station's logo: the desktop gets it as a
// picture in the user's cache folder, written once.
QString Application::stationLogoUrl(int index) {
    if ((index != 14 && index != 16) || !stations_.row(index).caption.isEmpty()) return {};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty()) return {};
    const QString path = folder + QStringLiteral("/station-logo-%1.png").arg(index);
    if (!QFileInfo::exists(path)) {
        const QIcon logo = window_->pictures().stationLogos.value(index == 14 ? 0 : 2);
        if (logo.isNull() || !QDir().mkpath(folder) ||
            !logo.pixmap(logo.availableSizes().value(0, QSize(51, 21))).save(path, "PNG"))
            return {};
    }
    return QUrl::fromLocalFile(path).toString();
}

// ---- The desktop's commands --------------------------------------------------------------

// The station played last, or the start-up station; pressed as the user would.
void Application::mediaPlay() {
    if (!isIdle() || player_.isConnecting()) return;
    int station = player_.station();
    if (!StationPresets::isButton(station)) station = settings.AutoPlayStation;
    if (!StationPresets::isButton(station)) return;
    pressStation(station);
}

// The playing station's button pressed again; a click while a connection opens is refused
// as the button refuses it.
void Application::mediaStop() {
    if (isIdle() && !player_.isConnecting()) return;
    const int station = player_.station();
    if (StationPresets::isButton(station) && window_->isStationButtonDown(station)) {
        pressingForDesktop_ = true;
        window_->clickStationButton(station);
        pressingForDesktop_ = false;
    } else if (!exitOrStopShowsExit())
        quitOrStop();
}

void Application::mediaStep(int step) {
    std::array<bool, 20> canPlay{};
    for (int i = 0; i < 20; ++i)
        canPlay[static_cast<size_t>(i)] =
            i == StationPresets::ArchiveButton || !stations_.row(i).url.isEmpty();
    const int target = mpris::neighbourStation(player_.station(), step, canPlay);
    if (target >= 0) pressStation(target);
}

void Application::openStreamLink(const QByteArray& url) {
    if (player_.isConnecting()) return;  // as a station press is refused then
    openedLink_ = url;
    pressStation(StationPresets::ArchiveButton);
}

// A press that starts the station whatever the button's state. URLBox keeps a link the
// desktop opened until the user presses a button.
void Application::pressStation(int index) {
    if (window_->isStationButtonDown(index)) window_->setStationButtonDown(index, false);
    pressingForDesktop_ = true;
    window_->clickStationButton(index);
    pressingForDesktop_ = false;
}

// Shown as the tray icon's left button shows it, and brought forward.
void Application::mediaRaise() {
    if (!windowShown_) showWindowAgain();
    window_->bringToFrontUnfocused();
}

// The exit command; a station that is on goes off first through its stop form.
void Application::mediaQuit() {
    if (!exitOrStopShowsExit()) quitOrStop();
    if (exitOrStopShowsExit()) quitOrStop();
}
