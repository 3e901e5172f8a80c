#pragma once
// The application: builds the window and every part of the player, wires them together in
// one place, and owns what belongs to the run as a whole: identity, settings, whether the
// window is shown, the exit-or-stop command and the start-up station. It is the settings
// file's host, and it turns what the player reports into what the window shows.
//
// Parts and their state:
//   MainWindow        the controls; shows what it is told, signals what the user did
//   Tray              the tray icon and its animation
//   Player            output, stream, connection, station, title, encodings, play time
//   VolumeController  radio and computer volume, mute, auto-mute flags, fades
//   StationPresets    the twenty stations and their files
//   SpectrumAnalyser  the analyser and its timers
//   TitlesController  history, favourites, exclusions, silent words
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "app/settings_file.h"
#include "core/settings.h"
#include "platform/options_file.h"
#include "platform/update_check.h"
#include "playback/lost_signal.h"
#include "playback/player.h"
#include "playback/sleep_timer.h"
#include "playback/volume_controller.h"
#include "stations/station_presets.h"
#include "ui/main_window.h"

class SpectrumAnalyser;
class StationArchive;
struct SpectrumParts;
class Tray;
namespace titles {
class TitlesController;
}
class ApplicationTitlesHost;
namespace gadget {
class ApplicationInputFilter;
}
namespace mpris {
class Service;
}
namespace platform {
class SleepWatcher;
}
class TitleNotifier;

class Application : public QObject, public SettingsHost {
    Q_OBJECT
public:
    // Run: build everything and run the start-up. FormOnly: build only; start() may be
    // called later (tests).
    enum class Creation { Run, FormOnly };
    explicit Application(Creation creation = Creation::Run);
    // The shutdown: the analyser, the audio output, the settings, the queued file writes.
    ~Application() override;

    // ---- Parts ------------------------------------------------------------------------
    MainWindow& window() { return *window_; }
    Player& player() { return player_; }
    VolumeController& volume() { return volume_; }
    Tray& tray() { return *tray_; }
    StationPresets& stations() { return stations_; }
    SpectrumAnalyser* spectrum() { return spectrum_.get(); }  // null until start-up makes it
    titles::TitlesController* titles() { return titles_.get(); }

    // ---- Identity and settings ----------------------------------------------------------
    QString ProductName = QStringLiteral("Tembrola");
    QString ProgramVersion;
    QString systemVersion;
    Settings settings;
    SettingsState settingsFileState;  // stored password form and the settings flags
    // Identity and folders handed to the settings reader (tests point the folders elsewhere).
    ReadContext settingsContext;
    ReadContext readContext() const;
    QString dataFolder() const;  // always ends with '/'
    void readSettings();
    void writeSettings();

    // ---- The run ----------------------------------------------------------------------
    void start();  // the start-up (run by the constructor unless FormOnly)
    bool creationDone() const { return creationDone_; }
    void shutDown();           // run once, by the destructor
    void saveForSessionEnd();  // the settings written now (the session is ending)
    void quitOrStop();         // the exit ("Выход") or stop ("Выкл.") command
    // Hide into the tray ("Скрыть"; minimised to the taskbar when the desktop has no tray)
    // or show ("Развернуть").
    void hideOrShow();
    void switchToStopCommand();
    void switchToExitCommand();
    bool exitOrStopShowsExit() const { return quitOrStopCommand_ == QuitOrStop::Exit; }
    bool windowShown() const { return windowShown_; }
    void restartProgram() override;  // a new copy that resumes the station; this one quits
    QString restartCommand;  // what restartProgram() starts; empty: this program's executable
    bool hasResumeMarker() const;
    int startStation = 0;  // the station the start-up play presses
    QString mainHint;      // the window's own hint
    int wheelStep = 1;

    // ---- Stations and what the player reports ---------------------------------------------
    void onStationButtonClicked(int index);
    void pressAndPlayStartStation();
    void connectSelectedStation();
    void switchEncoding(bool station);  // the "Кодировка" commands
    void showIdleDisplay();  // "Тишина в эфире"; spectrum and play time stopped
    // Neither connecting nor playing: the idle display is shown.
    bool isIdle() const { return idleShown_; }
    bool isExcludedTitle();  // the current title holds an exclusion word, is blank or "-"

    // ---- SettingsHost -----------------------------------------------------------------
    QPoint windowPosition() const override;
    void moveWindow(int left, int top) override;
    void moveToScreenCentre() override;
    void setOuterHeight(int height) override;
    void setRadioVolumeSlider(int position) override;
    void setBufferSlider(int position) override;
    void setPlayAtStartupAction(bool checked, const QString& caption, const QString& hint) override;
    bool restartOnSignalLoss() const override;
    void setRestartOnSignalLoss(bool checked) override;
    void checkFftItem(int quality) override;
    void checkKeepHistoryAction() override;
    void setSpectrumCaption(const QString& caption) override;
    bool nothingPlayedYet() const override { return player_.nothingPlayedYet(); }
    void setReapplying(bool on) override { reapplying_ = on; }
    float volumeToKeep(float stored) override { return volume_.volumeToKeep(stored); }
    void showRadioVolume() override;
    void updateBufferHint() override;
    void enterFullBuffer() override;
    void readHistory() override;
    void readHistoryExclusions() override;
    void readSilentWords() override;
    void writeHistory() override;
    void clearHistoryMemo() override;
    void disableFavouriteButton() override;
    void applySpectrumStyle() override;
    void switchSpectrumTextStyles() override;

    // The window's controls to their handlers, once (the settings read does it when the
    // sliders have their positions from the file).
    void connectControls();
    void layOutStations();  // the per-button files read and the captions shown
    void showStationText(const QString& text);
    // What the analyser works on: the window's box and items, the settings, the stream.
    SpectrumParts spectrumParts();

    // ---- Station menus, the station archive and button sets (application_stations.cpp) --
    StationArchive& archive() { return *archive_; }
    void readArchive() override;  // MyStations.inf, on a worker thread
    void openStationButtonMenu(int index, const QPoint& globalPos);
    void openArchiveButtonMenu(const QPoint& globalPos);
    int editedButton() const { return editedButton_; }
    QString editedCaption() const { return editedCaption_; }
    // "Загрузить набор" with the file already chosen: the set replaces the per-button files
    // and the program restarts, or a box says why nothing changed.
    void loadButtonSetFile(const QString& file);

private:
    void wireStations();
    void chooseStartupStation();
    void editStationButton();
    void restoreStationButton();
    void editArchive();
    void connectArchiveStation();
    void onArchiveRead(bool play);
    void playArchiveLink();
    void reportArchiveEmpty();
    QString askButtonSetFile(bool save);  // empty: cancelled, or no dialog style chosen
    void showStationsBox(int icon, const QString& title, const QString& text, bool owned = true);
    bool backUpButtonFiles(bool* filesRemoved);
    void saveButtonSet();
    void loadButtonSet();
    void restoreDefaultButtonSet();
    std::unique_ptr<StationArchive> archive_;
    int editedButton_ = 0;   // the button whose menu was opened last
    QString editedCaption_;  // its caption (the logo buttons: their stations' names)
    QString editedName_;     // its station name

private:
    // Wiring (application.cpp).
    void wireDisplay();  // player, volume and tray to the window
    void installTitles();
    void createSpectrum();
    void onBufferMoved(int position);
    void onTitleMenuRequested(MainWindow::TitleArea area, const QPoint& globalPos);

    // Start-up (application_lifecycle.cpp).
    void runStartupSteps();
    void setIdentity();
    void prepareWindow();
    void showMainHint();
    void resumeOrAutoPlay();
    void applyHiddenStart(int hideStartSetting);
    void openAudioOutputFailed(const QString& message, bool critical);

    // What the player reports (application_playback.cpp).
    void onConnecting();
    void onConnectionFailed(int code);
    void onBufferingProgress(int percent);
    void onBufferingComplete();
    void onStationNameReceived(const QByteArray& name);
    void onTitleReceived(const QByteArray& title);
    void onStreamReady();
    void onConnectionFinished();
    void onStatusLineChanged(const QString& line, bool mustShow);
    void afterReport();  // tray hint and the buffering follow-up after every report
    void bufferingFollowUp();
    void playStartStation();
    void showTitleText(const QString& text);
    void showTitleBox(const QString& text);
    void stopNoteShuffle();

    std::unique_ptr<MainWindow> window_;
    Player player_;
    VolumeController volume_;
    std::unique_ptr<Tray> tray_;
    StationPresets stations_;
    std::unique_ptr<SpectrumAnalyser> spectrum_;
    std::unique_ptr<ApplicationTitlesHost> titlesHost_;
    std::unique_ptr<titles::TitlesController> titles_;

    enum class QuitOrStop { Exit, Stop };
    QuitOrStop quitOrStopCommand_ = QuitOrStop::Exit;
    bool windowShown_ = true;
    bool idleShown_ = true;
    bool reapplying_ = false;
    bool bufferFull_ = false;  // the buffer slider at its top: the whole buffer
    bool controlsConnected_ = false;
    bool creationDone_ = false;
    bool shutDown_ = false;

    // ---- The window as a gadget: views, topmost, centre, tray, wheel and keys -----------
    // (application_gadget.cpp)
public:
    void toggleCompactView();  // full <-> compact, kept inside the screen's work area
    void toggleAlwaysOnTop();  // the setting switched, applied and written
    void applyAlwaysOnTop() override;
    void centreWindow();  // the centre of the primary screen, shown
    // A slider is being changed by the user (a press on it, or the wheel on the sleep
    // timer), not by the program.
    bool sliderByUser() const;
    gadget::ApplicationInputFilter* inputFilter() const { return inputFilter_.get(); }
    void onKeyPressed(int key, Qt::KeyboardModifiers modifiers, quint32 keyboardCode);
    void onKeyReleased(int key, Qt::KeyboardModifiers modifiers);
    void reloadSettingsFile();    // Ctrl+U: Settings.ini read again and applied
    void openSettingsInEditor();  // Ctrl+O

private:
    void installGadget();  // the constructor's: hooks, commands, tray buttons
    void tidyFocus();
    void onTrayPressed(Qt::MouseButton button);
    void onTrayAvailabilityChanged(bool available);
    void onMinimisedChanged(bool minimised);
    void showWindowAgain();  // shown (restored) with the command saying "Скрыть"
    std::unique_ptr<gadget::ApplicationInputFilter> inputFilter_;
    // ---- Sleep timer and power-off (application_sleep_timer.cpp); start with the desktop
    //      session (application_autostart.cpp) ---------------------------------------------
public:
    SleepTimer& sleepTimer() { return sleepTimer_; }
    // Powers the computer off when the sleep timer runs out with that choice made (tests
    // put a recorder here).
    std::function<void()> powerOff;
    // The autostart item and the entry in line with the settings (also after Ctrl+U).
    void syncAutostart() override;
    void toggleAutostart();          // "Включить" / "Выключить"
    void toggleStartHidden();        // "Свернуть" / "Развернуть"
    void setPlayAtStartup(bool on);  // "Станция вкл." / "Станция выкл."
    bool registerAutostart();        // false when the entry could not be written (shown)
    void unregisterAutostart();
    void playClickSound();

private:
    void wireSleepTimer();
    void wireAutostart();
    void showAutostartCommand(bool on);
    SleepTimer sleepTimer_{this};

    // ---- The desktop's media controls: MPRIS2 on the session bus (application_mpris.cpp) --
public:
    mpris::Service* mediaControls() const { return mediaControls_.get(); }
    void registerMediaControls();  // on the session bus; a failure leaves one line on stderr
    // Plays an http(s) stream link through the URLBox button, as its press would.
    void openStreamLink(const QByteArray& url);

signals:
    // The station display left or went back to the idle "Тишина в эфире".
    void stationOnChanged(bool on);

private:
    void wireMediaControls();
    void updateMediaControlsSoon();  // once, after what is being handled now
    void updateMediaControls();
    void mediaPlay();
    void mediaStop();
    void mediaStep(int step);  // the next (1) or previous (-1) station that can play
    void mediaRaise();
    void mediaQuit();
    void pressStation(int index);
    QString stationLogoUrl(int index);
    std::unique_ptr<mpris::Service> mediaControls_;
    QByteArray openedLink_;            // what URLBox plays instead of the archive's last link
    bool pressingForDesktop_ = false;  // pressStation() is clicking a station button
    QString announcedName_;            // the name the station's stream gives itself
    bool mediaUpdatePending_ = false;

    // ---- The program's own options beside Settings.ini, and the desktop notification of a
    //      new title (application_notify.cpp) -------------------------------------------------
public:
    // Tembrola.conf in the data folder, read with the settings (start-up and Ctrl+U).
    QString optionsPath() const;
    void readOptions() override;
    const OptionsFile& options() const { return options_; }
    TitleNotifier& titleNotifier() { return *titleNotifier_; }
    void setNotifyNewSong(bool on);  // "Уведомлять о новой песне": the option set and written

signals:
    // A new title worth a notification: the station's text, the title, a picture for it.
    void titleAnnounced(const QString& station, const QString& title, const QString& icon);

private:
    void wireNotifications();
    void announceTitle(const QString& station);
    QString programIconUrl();
    OptionsFile options_;
    std::unique_ptr<TitleNotifier> titleNotifier_;

    // ---- Proxy panel (application_proxy.cpp) and the update check
    //      (application_update.cpp) -----------------------------------------------------------
public:
    void openProxySettings();  // "Прокси", Ctrl+P: the window shown first, then the panel
    bool proxyPanelVisible() const override;
    void fillProxyPanel() override;  // settings -> fields; the password as asterisks
    void saveProxy();                // "Сохранить"
    void cancelProxy();              // "Отмена"
    // The proxy to the engine: "login:password@address:port", "address:port", or direct
    // connections when it is off (an empty proxy switches it off).
    void applyProxy() override;
    void refreshProxySummary() override;  // the masked text and which caption shows
    // The proxy text; with masked, one "*" for each character of the password.
    QString proxyText(bool masked) const;
    QByteArray scramblePassword(const QByteArray& plain) override;
    QByteArray unscramblePassword(const QByteArray& scrambled) override;
    bool passwordEdited() const { return passwordEdited_; }

    // Update server and home site (scheme and host), from the build settings; an empty
    // update server means no check.
    QString updateServer;
    // The home site; without one "Домашняя страница" names no address and is greyed.
    void setHomeSite(const QString& site);
    const QString& homeSite() const { return homeSite_; }
    // Opens an address in the browser (tests put a recorder here).
    std::function<void(const QString& url)> openInBrowser;
    void checkForUpdate();  // one check on a worker; its result arrives later
    update::UpdateChecker& updateChecker() { return *updateChecker_; }
    QString serverVersion() const { return serverVersion_; }
    void openManual();      // "Руководство": the manual of this copy (manual::locate)
    void openHomePage();    // "Домашняя страница"
    void downloadUpdate();  // "Скачать обновление": browser, resume marker, quit

private:
    void wireProxy();
    void wireUpdate();
    void onProxyFieldKeyPressed(int field, int key, Qt::KeyboardModifiers modifiers);
    void onProxyFieldKeyReleased(int field, int key);
    void onProxyFieldMouseReleased(int field);
    void onUpdateChecked(quint64 check, const QString& serverVersion);
    void showUpdateAvailable(bool available);
    bool passwordEdited_ = false;  // the password field was touched while the panel is open
    QString passwordPlaceholder_;  // the asterisks the panel was filled with
    std::unique_ptr<update::UpdateChecker> updateChecker_;
    QString homeSite_;
    QString serverVersion_;      // the version file's text from the last check applied
    quint64 updateApplied_ = 0;  // the number of that check

    // ---- A lost signal: the station stops, or the program restarts and tries again -----
    //      (application_lost_signal.cpp)
public:
    LostSignalRecovery& lostSignalRecovery() { return lostSignal_; }

private:
    void wireLostSignal();
    void onSignalLost();
    void tryLostStationAgain();
    // True when the failed connection is tried again later instead of being reported.
    bool retryFailedConnection();
    void reconnectAfterSleep();  // the computer woke up: a station that was on connects anew
    LostSignalRecovery lostSignal_{this};
    platform::SleepWatcher* sleepWatcher_ = nullptr;  // a child of this object
};
