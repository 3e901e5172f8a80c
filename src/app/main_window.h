#pragma once
// The main window: owner of every control, menu, timer and of the state the subsystems
// share. Controls are named by their role (their object names are the same); the window itself
// (places, captions, hints, pictures) is built in main_window_form.cpp. Behaviour lives in the
// subsystems under src/, which reach the controls through this class.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "app/settings.h"
#include "app/settings_file.h"
#include "audio/bass.h"
#include "shell/click_to_position_slider.h"

class SpectrumAnalyser;
namespace titles {
class FormTitlesHost;
class TitlesController;
}  // namespace titles

class MainWindow : public QWidget, public SettingsHost {
    Q_OBJECT
public:
    // Run: build the form and run the creation sequence (the program's window).
    // FormOnly: build the form only; runStartupSequence() may be called later (tests).
    enum class Creation { Run, FormOnly };
    explicit MainWindow(QWidget* parent = nullptr, Creation creation = Creation::Run);
    ~MainWindow() override;

    // ---- Controls --------------------------------------------------------------------
    // Areas: the full view, the proxy panel over its top and the status and hint line.
    QFrame *mainPanel = nullptr, *proxyPanel = nullptr, *statusLine = nullptr;
    QLabel* statusLineText = nullptr;  // the text of the status and hint line
    // Groups: stations, title view, spectrum view (its caption is the play-time line), proxy.
    QGroupBox *stationGroup = nullptr, *titleViewGroup = nullptr, *spectrumViewGroup = nullptr,
              *proxyGroup = nullptr;

    // Station buttons, four rows of five, and the sleep-timer switch.
    std::array<QToolButton*, 20> stationButtons{};
    QToolButton* sleepTimerButton = nullptr;

    // Sliders and their numbers.
    ClickToPositionSlider *radioVolumeSlider = nullptr, *systemVolumeSlider = nullptr,
                          *sleepTimerSlider = nullptr, *bufferSlider = nullptr;
    QLabel *radioVolumeNumber = nullptr, *radioVolumeNumberShadow = nullptr;
    QLabel *systemVolumeNumber = nullptr, *systemVolumeNumberShadow = nullptr;
    QLabel *muteButton = nullptr, *powerOffSwitch = nullptr;

    // Title and station display.
    QLabel *stationText = nullptr, *titleText = nullptr;
    QLabel *titleViewSleepTime = nullptr, *spectrumViewSleepTime = nullptr;
    QPlainTextEdit* titleBox = nullptr;
    QPushButton* favouriteButton = nullptr;
    // Hidden lists: history, favourites, words kept out of the history, words that mute.
    QPlainTextEdit *historyList = nullptr, *favouritesList = nullptr,
                   *historyExclusionsList = nullptr, *silentWordsList = nullptr;

    // Spectrum: the analyser's box.
    QWidget* spectrumBox = nullptr;

    // Proxy panel.
    QCheckBox* useProxyCheck = nullptr;
    QLabel *useProxyLabel = nullptr, *proxySummary = nullptr, *proxyAddressLabel = nullptr,
           *proxyPortLabel = nullptr, *proxyLoginLabel = nullptr, *proxyPasswordLabel = nullptr;
    QLineEdit *proxyAddressEdit = nullptr, *proxyPortEdit = nullptr, *proxyLoginEdit = nullptr,
              *proxyPasswordEdit = nullptr;
    QPushButton *saveProxyButton = nullptr, *cancelProxyButton = nullptr;

    QSystemTrayIcon* trayIcon = nullptr;

    // Menus: the main menu (window, title bar and tray), the URLBox button's, the proxy text's
    // and the other station buttons'; submenus of the main menu.
    QMenu *mainMenu = nullptr, *archiveButtonMenu = nullptr, *proxySummaryMenu = nullptr,
          *stationButtonMenu = nullptr;
    QMenu *encodingMenu = nullptr, *viewMenu = nullptr, *historyMenu = nullptr,
          *autostartMenu = nullptr, *miscMenu = nullptr, *aboutMenu = nullptr,
          *spectrumQualityMenu = nullptr;
    // The submenus' own items in their parent menus.
    QAction *encodingMenuAction = nullptr, *viewMenuAction = nullptr, *historyMenuAction = nullptr,
            *autostartMenuAction = nullptr, *miscMenuAction = nullptr, *aboutMenuAction = nullptr,
            *spectrumQualityMenuAction = nullptr;

    // Commands of the menus.
    QAction *copyTitleAction = nullptr, *toggleMuteAction = nullptr,
            *switchTitleEncodingAction = nullptr, *switchStationEncodingAction = nullptr,
            *openHistoryAction = nullptr, *keepHistoryAction = nullptr,
            *editHistoryExclusionsAction = nullptr, *openFavouritesAction = nullptr,
            *editSilentWordsAction = nullptr, *toggleCompactViewAction = nullptr,
            *toggleAlwaysOnTopAction = nullptr, *centreWindowAction = nullptr,
            *hideOrShowAction = nullptr, *openProxySettingsAction = nullptr,
            *toggleAutostartAction = nullptr, *startHiddenAction = nullptr,
            *playAtStartupAction = nullptr, *powerOffAtTimerEndAction = nullptr,
            *setSpectrumQualityHighAction = nullptr, *setSpectrumQualityNormalAction = nullptr,
            *setSpectrumQualityMediumAction = nullptr, *setSpectrumQualityLowAction = nullptr,
            *restartOnSignalLossAction = nullptr, *openManualAction = nullptr,
            *openHomePageAction = nullptr, *downloadUpdateAction = nullptr,
            *quitOrStopAction = nullptr, *editArchiveAction = nullptr,
            *copyProxySettingsAction = nullptr, *chooseStartupStationAction = nullptr,
            *editStationButtonAction = nullptr, *reloadStationButtonsAction = nullptr,
            *restoreStationButtonAction = nullptr, *saveButtonSetAction = nullptr,
            *loadButtonSetAction = nullptr, *restoreDefaultButtonSetAction = nullptr;
    QAction *copySeparator = nullptr, *windowSeparator = nullptr, *hideSeparator = nullptr,
            *exclusionsSeparator = nullptr, *exitSeparator = nullptr, *powerOffSeparator = nullptr,
            *manualSeparator = nullptr, *archiveEditSeparator = nullptr,
            *startupStationSeparator = nullptr, *buttonSetSeparator = nullptr;

    // Timers, named by what they repeat or wait for.
    QTimer *systemVolumePoll = nullptr, *muteBlink = nullptr, *fadeStep = nullptr,
           *spectrumFrame = nullptr, *noteCaptionShuffle = nullptr, *playTimeTick = nullptr,
           *outputReleaseDelay = nullptr, *sleepCountdown = nullptr, *bitrateCheck = nullptr;

    // Pictures: tray animation frames, menu pictures by index, the logos of buttons 14 and 16,
    // the favourite button's, the sleep-timer switch's and the power-off switch's looks.
    QList<QIcon> trayAnimationFrames, menuIcons, stationLogos, addFavouriteIcons,
        sleepTimerButtonIcons, powerOffSwitchPictures;
    // The idle tray icon and the three looks of the mute button.
    QIcon idleTrayIcon;
    QPixmap muteNormalPicture, mutePressedPicture, muteHoverPicture;

    QToolButton* stationButton(int i) const { return stationButtons.at(i); }

    // ---- Identity ----------------------------------------------------------------------
    QString ProductName = QStringLiteral("Tembrola");
    QString ProgramVersion;
    QString WinVersion;

    // ---- Shared state (GUI thread unless marked) ---------------------------------------
    TSettings Settings;
    SettingsState settingsFileState;  // stored password form and the settings flags
    // Identity and folders handed to the settings reader (tests point the folders elsewhere).
    ReadContext settingsContext;
    std::atomic<HSTREAM> streamHandle{0};  // written by the connection worker
    // "flac" or "mp3"; replaced by the worker, read by the GUI thread: use the accessors.
    QString streamKind() const;
    void setStreamKind(const QString& kind);
    std::atomic<float> radioVolume{0.2f};  // read by workers
    QString stationName;
    QString trackTitle;
    int activeStation = -1;
    std::atomic<bool> connectInProgress{false};
    bool outputActive = false;
    bool stationJustStarted = false;
    bool titleAnsi = false, stationAnsi = false;
    int muted = 0, autoMuted = 0, unmuteAtOnce = 0;
    bool IsExcludedTitle = false;
    bool reapplying = false;
    bool nothingPlayedYetFlag = true;
    int windowShown = 1;
    int wheelStep = 1;
    QString mainHint;
    SpectrumAnalyser* spectrum = nullptr;  // the analyser in spectrumViewGroup (src/spectrum)
    QString titleEncodingName = QStringLiteral("UTF-8");
    QString stationEncodingName = QStringLiteral("UTF-8");
    int startStation = 0;  // the station the start-up play routine presses

    // ---- Lifecycle -----------------------------------------------------------------------
    void runStartupSequence();  // the creation sequence (run by the constructor unless FormOnly)
    void shutDown();            // spectrum bitmap, audio output, settings; run once, on destruction
    void saveForSessionEnd();   // the settings written now (the session is ending)
    void quitOrStop();          // exit ("Выход") or stop ("Выкл.") command
    void hideOrShow();  // hide into the tray ("Скрыть") or show ("Развернуть")
    void switchToStopCommand();        // quitOrStopAction becomes the stop command
    void switchToExitCommand();        // quitOrStopAction becomes the exit command
    bool exitOrStopShowsExit() const;  // quitOrStopAction shows its exit form
    void restartProgram() override;    // start a new copy that resumes the station, and quit
    QString restartCommand;  // what restartProgram() starts; empty: this program's own executable
    void bringToFrontUnfocused();  // bring the window forward with no control focused
    bool hasResumeMarker() const;  // the restart marker fixplay.tmp is in the data folder
    // The data folder, always ending with '/'.
    QString dataFolder() const;
    bool creationDone() const { return creationDone_; }
    // Sets a picture of menuIcons on a menu item.
    void setMenuImage(QAction* action, int index);

    // Opens a file with the desktop's default application for a MIME type whatever the
    // file's own extension (the text editor for "text/plain"). Failures are not reported.
    static void openWithDefaultApplication(const QString& file, const QString& mimeType);
    static void openInTextEditor(const QString& file) {
        openWithDefaultApplication(file, QStringLiteral("text/plain"));
    }

    // Hint text of a control or menu item (shown in the status line by the hint hook).
    static QString hintOf(const QObject* o);
    static void setHint(QWidget* w, const QString& hint, bool toolTip = true);
    static void setHint(QAction* a, const QString& hint);
    // A text from a stream or a file made fit for a tool tip (the tray's too): shown as it
    // is, markup included.
    static QString plainToolTip(const QString& text);

    // ---- What the settings file needs from the window (main_window_settings.cpp) --------------
    QPoint windowPosition() const override;
    void moveWindow(int left, int top) override;
    void moveToScreenCentre() override;
    void setOuterHeight(int height) override;
    int outerHeight() const;  // client height plus the layout's 41 pixels of frame
    void setRadioVolumeSlider(int position) override;
    void setBufferSlider(int position) override;
    void setPlayAtStartupAction(bool checked, const QString& caption, const QString& hint) override;
    bool restartOnSignalLoss() const override;
    void setRestartOnSignalLoss(bool checked) override;
    void checkFftItem(int quality) override;
    void checkKeepHistoryAction() override;
    bool nothingPlayedYet() const override { return nothingPlayedYetFlag; }
    void setReapplying(bool on) override { reapplying = on; }
    float volumeToKeep(float stored) override;  // src/playback/volume.cpp
    // Station road (src/playback/main_window_playback.cpp): radio volume number, buffer hint,
    // full-buffer state.
    void showRadioVolume() override;
    void updateBufferHint() override;
    void enterFullBuffer() override;
    // Spectrum area (src/spectrum/main_window_spectrum.cpp).
    void applySpectrumStyle() override;
    void switchSpectrumTextStyles() override;
    void setSpectrumCaption(const QString& caption) override;

    static inline const QString TuningText = QStringLiteral("Настраиваемся на волну радиостанции ");
    // 36 blanks, "[", 9 blanks, "]", 3 blanks and "Play Time ".
    static inline const QString PlayTimePrefix = QString(36, QLatin1Char(' ')) + QLatin1Char('[') +
                                                 QString(9, QLatin1Char(' ')) +
                                                 QStringLiteral("]   Play Time ");
    static inline const QString PlayTimeZero = QStringLiteral("0:00:00.0");

    static inline const QString SilenceText = QStringLiteral("Тишина в эфире");
    static inline const QColor ActiveColour = QColor(208, 97, 43);

    // ---- Steps of other subsystems called by the lifecycle. Each does nothing until its
    // subsystem supplies it (defaults in main_window_hooks.cpp; move a definition out of that
    // file into the subsystem's own file when implementing it).
    void installAppHintHook();      // window shell: hint changes go to the status line
    void installAppMessageHook();   // window shell: application-wide message hook
    void installSliderFrameProc();  // window shell: slider frames painted away
    void readSettings();   // settings file (main_window_settings.cpp): read or create and apply
    void writeSettings();  // settings file (main_window_settings.cpp): write
    ReadContext readContext() const;
    void readButtonFiles();     // stations: per-button files
    void showLogoOnButton14();  // stations: logo of button 14
    void showLogoOnButton16();  // stations: logo of button 16
    void checkForUpdate();      // update check on its worker
    void shuffleNoteCaption();  // spectrum: random note caption
    void
    createSpectrumBitmap();  // spectrum: off-screen bitmap, height limit, applySpectrumStyle, fill
    void freeSpectrumBitmap();        // spectrum: frees the off-screen bitmap
    int takeResumeMarker();           // stations: station number of fixplay.tmp, file deleted
    void writeResumeMarker();         // stations: writes fixplay.tmp for activeStation
    void pressAndPlayStartStation();  // stations: presses and plays startStation
    void syncAutostart() override;    // autorun: toggleAutostartAction and the autostart entry
    void unregisterAutostart();       // autorun: removes the autostart entry
    void closeAudioOutput();          // playback: releases the audio output
    void freeStream(HSTREAM h);       // engine: frees a stream (BASS_StreamFree)
    void showIdleDisplay();           // titles: the idle display
    void unhighlightActiveButton();   // stations: normal look of the active button
    void stopTrayAnimation();         // titles: the tray icon stops animating

    // ---- Track titles (src/titles/main_window_titles.cpp): history, repeats, auto-mute,
    // favourites, copy. Created by the creation sequence before the settings are read;
    // destroyed by shutDown after the last settings write, while the controls live.
    std::unique_ptr<titles::FormTitlesHost> titlesWindowHost;
    std::unique_ptr<titles::TitlesController> Titles;  // null until created
    void installTitles();
    void readHistory() override;
    void readHistoryExclusions() override;
    void readSilentWords() override;
    void writeHistory() override;
    void clearHistoryMemo() override;
    void disableFavouriteButton() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildForm();      // main_window_form.cpp: every control, menu, timer and the tray icon
    void buildPictures();  // main_window_form.cpp: image lists and pictures
    void runStartupSteps();

    bool creationDone_ = false;
    bool destroyed_ = false;
    // What the last item of the main menu does now: leave the program, or stop the radio.
    enum class QuitOrStop { Exit, Stop };
    QuitOrStop quitOrStopCommand_ = QuitOrStop::Exit;
    mutable std::mutex streamKindMutex_;
    QString streamKind_ = QStringLiteral("mp3");
};
