// The run of the application: the start-up, the shutdown, the exit-or-stop command, hiding
// into the tray and the self-restart.
#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <exception>

#include "app/application.h"
#include "app/identity.h"
#include "app/titles_host_adapter.h"
#include "playback/display_trace.h"
#include "playback/gui_link.h"
#include "spectrum/spectrum_analyser.h"
#include "titles/titles_controller.h"
#include "ui/hints.h"
#include "ui/tray.h"

namespace {
// exit(), not quit(): quit() first asks the windows to close, and the main window answers a
// close request by hiding into the tray.
void endRun() {
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
}  // namespace

// ---- Start-up --------------------------------------------------------------------------------

void Application::start() {
    // An error raised by a step is shown in the standard error box; the remaining steps
    // are skipped and the window stays as the completed steps left it.
    try {
        runStartupSteps();
    } catch (const SettingsIoError& e) {
        QMessageBox::critical(window_.get(), ProductName, e.message());
    } catch (const std::exception& e) {
        QMessageBox::critical(window_.get(), ProductName, QString::fromUtf8(e.what()));
    }
    creationDone_ = true;
}

void Application::runStartupSteps() {
    setIdentity();
    prepareWindow();
    // The analyser exists before the settings give it its style and caption, and the
    // title duties before the settings read their word lists and the history.
    createSpectrum();
    installTitles();
    readSettings();
    showMainHint();
    layOutStations();
    checkForUpdate();
    spectrum_->shuffleNoteCaption();
    window_->setMenuImage(
        window_->actions().keepHistoryAction,
        settings.SaveHistoryCheck == 1 && systemVersion == QLatin1String("XP") ? 21 : 18);
    // Every Qt widget paints through a back buffer; nothing paints on screen directly.
    window_->setAttribute(Qt::WA_PaintOnScreen, false);
    spectrum_->applySpectrumStyle();
    const int hideStartSetting = settings.HideStart;
    if (hideStartSetting == 1) window_->showStartHiddenCommand(true);
    resumeOrAutoPlay();
    syncAutostart();
    applyHiddenStart(hideStartSetting);
}

// Identity texts, the window's caption and the idle tray hint.
void Application::setIdentity() {
    ProgramVersion = ::readProgramVersion();
    systemVersion = ::systemVersionName();
    ProductName = ::GetProductName();
    window_->setWindowTitle(ProductName + QLatin1Char(' ') + ProgramVersion);
    tray_->setHint(ProductName);
}

// The window's start looks, the tray icon, the decodings; then the window shows itself,
// still at its design position outside the screen.
void Application::prepareWindow() {
    settings.TypeOpenDialog =
        (systemVersion == QLatin1String("XP") || systemVersion == QLatin1String("2000")) ? 0 : 1;
    window_->applyStartLooks();
    tray_->show();
    window_->setTrayAvailable(tray_->isAvailable());
    player_.resetEncodings();
    wheelStep = 1;
    window_->show();
    // The user's spectrum caption starts as 19 characters of name and version.
    settings.MyString = (ProductName.left(10) + QLatin1Char(' ') + ProgramVersion.left(8))
                            .leftJustified(19, QLatin1Char(' '), true);
}

void Application::showMainHint() {
    mainHint = QStringLiteral("TEMBRO-0") + ProgramVersion.mid(0, 1) + ProgramVersion.mid(2, 1) +
               (settings.Portable == 1 ? QStringLiteral(" Stereo Internet Portable SOUND")
                                       : QStringLiteral(" Stereo Internet DECK"));
    hints::setHint(window_.get(), mainHint, false);
}

// The per-button files, then the captions (and the logos of the buttons without one).
void Application::layOutStations() {
    connectControls();
    stations_.readButtonFiles(dataFolder(), settings.LengthNameStationOnBtn);
    for (int i = 0; i < 20; ++i) {
        const StationRow& row = stations_.row(i);
        window_->showStationCaption(i, row.caption, hoverHint(row));
    }
}

// A restart resumes its station; otherwise the start-up station plays when the settings
// ask for it.
void Application::resumeOrAutoPlay() {
    startStation = settings.AutoPlayStation;
    if (hasResumeMarker()) {
        settings.HideStart = 0;
        startStation = StationPresets::takeResumeMarker(dataFolder());
        pressAndPlayStartStation();
    } else if (settings.AutoRunStation == 1) {
        startStation = settings.AutoPlayStation;
        pressAndPlayStartStation();
    }
}

// The window hides into the tray when the settings ask for it (a resumed station never
// does), or minimises to the taskbar when there is no tray; the setting itself stays as the
// file has it.
void Application::applyHiddenStart(int hideStartSetting) {
    if (settings.HideStart == 1) {
        windowShown_ = false;
        window_->showHideOrShowCommand(false);
        window_->showStartHiddenCommand(true);
        if (tray_->isAvailable())
            window_->hide();
        else
            window_->minimiseToTaskbar();
    }
    settings.HideStart = hideStartSetting;
}

void Application::openAudioOutputFailed(const QString& message, bool critical) {
    if (critical) {
        QMessageBox box(QMessageBox::Critical, QString(), message, QMessageBox::Ok);
        box.exec();
    } else {
        QMessageBox box(QMessageBox::NoIcon, QString(), message, QMessageBox::Ok, window_.get());
        traceDisplay("ErrorBox", message);
        box.exec();
    }
    // Without sound the player has nothing to do: it ends the normal way once the message
    // loop runs (the end writes the settings).
    endRun();
}

bool Application::hasResumeMarker() const {
    return StationPresets::hasResumeMarker(dataFolder());
}

// ---- Shutdown --------------------------------------------------------------------------------

void Application::shutDown() {
    if (shutDown_ || !creationDone_) return;
    shutDown_ = true;
    try {
        spectrum_.reset();
        // Workers and engine callbacks that still report find no player from now on; then
        // the output goes.
        player_.link()->detach();
        player_.closeOutput();
        writeSettings();
    } catch (const std::exception&) {
        // Nothing can be shown any more while the process ends.
    }
    // The title duties finish their queued file writes while the controls still exist.
    titles_.reset();
    titlesHost_.reset();
}

void Application::saveForSessionEnd() {
    // The settings wait for the end, and the history writes what it has gathered.
    if (shutDown_ || !creationDone_) return;
    if (titles_) titles_->flushHistory();
    try {
        writeSettings();
    } catch (const std::exception&) {
        // The end of the run writes them again.
    }
}

// ---- Commands --------------------------------------------------------------------------------

void Application::quitOrStop() {
    if (!exitOrStopShowsExit()) {
        // Stop form: switch the radio off.
        player_.stopStream();
        showIdleDisplay();
        tray_->setHint(ProductName);
        const int active = player_.station();
        window_->unhighlightStation(active);
        if (StationPresets::isButton(active)) window_->showStationStopped(active);
        stopNoteShuffle();
        switchToExitCommand();
        player_.scheduleOutputRelease();
        return;
    }
    // Exit form: leave the program.
    if (settings.AutoRun == 1) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral(" Программа будет закрыта!"),
                        QStringLiteral("Отключить автозапуск радио?"),
                        QMessageBox::Yes | QMessageBox::No, window_.get());
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() == QMessageBox::Yes) {
            unregisterAutostart();
            settings.AutoRun = 0;
            settings.HideStart = 0;
        }
    }
    endRun();
}

void Application::switchToStopCommand() {
    quitOrStopCommand_ = QuitOrStop::Stop;
    window_->showQuitOrStopCommand(true);
}

void Application::switchToExitCommand() {
    quitOrStopCommand_ = QuitOrStop::Exit;
    window_->showQuitOrStopCommand(false);
    tray_->stopAnimation();
}

void Application::hideOrShow() {
    if (windowShown_) {
        windowShown_ = false;
        window_->showHideOrShowCommand(false);
        // Without a tray a hidden window could not be reached: it goes to the taskbar.
        if (tray_->isAvailable()) {
            window_->hide();
            traceDisplay("Window", QStringLiteral("hidden"));
        } else {
            window_->minimiseToTaskbar();
            traceDisplay("Window", QStringLiteral("minimised"));
        }
    } else {
        showWindowAgain();
        window_->bringToFrontUnfocused();
    }
}

void Application::restartProgram() {
    if (!isIdle()) StationPresets::writeResumeMarker(dataFolder(), player_.station());
    // The new copy waits for this process to end before its single-instance check, so it
    // neither meets the second-copy question nor reads a half-written Settings.ini.
    QProcess p;
    p.setProgram(restartCommand.isEmpty() ? QCoreApplication::applicationFilePath()
                                          : restartCommand);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TEMBROLA_WAIT_PID"),
               QString::number(QCoreApplication::applicationPid()));
    p.setProcessEnvironment(env);
    p.startDetached();  // a failure is not reported; this copy quits all the same
    endRun();
}
