// The main window's lifecycle: the creation sequence, close requests, destruction, the exit
// and stop command, the self-restart and the two small file helpers.
#include "app/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QShowEvent>
#include <QStandardPaths>
#include <QUrl>
#include <exception>

#include "app/identity.h"
#include "platform/default_app.h"
#include "platform/skip_taskbar.h"
#include "spectrum/spectrum_analyser.h"
#include "titles/form_titles_host.h"
#include "titles/titles_controller.h"

MainWindow::MainWindow(QWidget* parent, Creation creation) : QWidget(parent) {
    buildForm();
    // The window's own commands; the other items are connected by their subsystems.
    connect(quitOrStopAction, &QAction::triggered, this, &MainWindow::quitOrStop);
    connect(hideOrShowAction, &QAction::triggered, this, &MainWindow::hideOrShow);
    if (creation == Creation::Run) runStartupSequence();
}

MainWindow::~MainWindow() {
    shutDown();
    // Helpers that filter the controls' events point back to this window: end them while
    // the window is still whole, before the base destructor hides and deletes the controls.
    const QList<QObject*> helpers = findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    for (QObject* o : helpers)
        if (!o->isWidgetType()) delete o;
}

QString MainWindow::streamKind() const {
    std::lock_guard<std::mutex> lock(streamKindMutex_);
    return streamKind_;
}

void MainWindow::setStreamKind(const QString& kind) {
    std::lock_guard<std::mutex> lock(streamKindMutex_);
    streamKind_ = kind;
}

// ---- Creation --------------------------------------------------------------------------------

void MainWindow::runStartupSequence() {
    // An error raised by a step is shown in the standard error box; the remaining steps
    // are skipped and the window stays as the completed steps left it.
    try {
        runStartupSteps();
    } catch (const SettingsIoError& e) {
        QMessageBox::critical(this, ProductName, e.message());
    } catch (const std::exception& e) {
        QMessageBox::critical(this, ProductName, QString::fromUtf8(e.what()));
    }
    creationDone_ = true;
}

void MainWindow::runStartupSteps() {
    // 1. Identity texts.
    ProgramVersion = ::readProgramVersion();
    WinVersion = ::systemVersionName();
    ProductName = ::GetProductName();
    // 2. Caption and the idle tray hint.
    setWindowTitle(ProductName + QLatin1Char(' ') + ProgramVersion);
    trayIcon->setToolTip(ProductName);
    // 3. Hints go to the status line from now on.
    installAppHintHook();
    // 4. Start value of the dialog kind.
    Settings.TypeOpenDialog =
        (WinVersion == QLatin1String("XP") || WinVersion == QLatin1String("2000")) ? 0 : 1;
    // 5. Play-time line and the sleep-timer labels.
    spectrumViewGroup->setTitle(PlayTimePrefix + PlayTimeZero + QStringLiteral("  "));
    titleViewSleepTime->setText(QStringLiteral("Sleep Timer 0:00:00"));
    spectrumViewSleepTime->setText(QStringLiteral("Sleep Timer 0:00:00"));
    // 6. The favourites button in the active colour.
    {
        QPalette p = favouriteButton->palette();
        p.setColor(QPalette::ButtonText, ActiveColour);
        favouriteButton->setPalette(p);
    }
    // 7. Application-wide message hook.
    installAppMessageHook();
    // 8. Slider frames.
    installSliderFrameProc();
    // 9. Volume slider ranges.
    radioVolumeSlider->setRange(0, 100);
    systemVolumeSlider->setRange(0, 100);
    // 10. Pictures.
    muteButton->setPixmap(muteNormalPicture);
    const std::pair<QAction*, int> images[] = {{switchTitleEncodingAction, 0},
                                               {switchStationEncodingAction, 0},
                                               {hideOrShowAction, 4},
                                               {quitOrStopAction, 3},
                                               {toggleMuteAction, 6},
                                               {downloadUpdateAction, 9},
                                               {editArchiveAction, 10},
                                               {toggleAlwaysOnTopAction, 11},
                                               {historyMenuAction, 17},
                                               {openHistoryAction, 20},
                                               {openFavouritesAction, 19},
                                               {copyTitleAction, 13},
                                               {autostartMenuAction, 22},
                                               {startHiddenAction, 4},
                                               {miscMenuAction, 25}};
    for (auto [action, index] : images) setMenuImage(action, index);
    sleepTimerButton->setIcon(sleepTimerButtonIcons.value(0));
    favouriteButton->setIcon(addFavouriteIcons.value(0));
    powerOffSwitch->setPixmap(powerOffSwitchPictures.value(0).pixmap(11, 11));
    trayIcon->setIcon(idleTrayIcon);
    trayIcon->show();
    // 11. Titles and station names decoded as UTF-8.
    titleAnsi = false;
    stationAnsi = false;
    titleEncodingName = QStringLiteral("UTF-8");
    stationEncodingName = QStringLiteral("UTF-8");
    // 12. Wheel step; the proxy text in the active colour.
    wheelStep = 1;
    {
        QPalette p = proxySummary->palette();
        p.setColor(QPalette::WindowText, ActiveColour);
        proxySummary->setPalette(p);
    }
    // 13. Show the window (still at its design position outside the screen).
    show();
    // 14. Start value of the user's spectrum caption: 19 characters.
    Settings.MyString = (ProductName.left(10) + QLatin1Char(' ') + ProgramVersion.left(8))
                            .leftJustified(19, QLatin1Char(' '), true);
    // The spectrum analyser exists before the settings give it its style and caption.
    if (!spectrum) spectrum = new SpectrumAnalyser(spectrumPartsOf(*this), this);
    // The title duties exist before the settings read their word lists and the history.
    installTitles();
    // 15. Settings: data folder, window place and size, sliders, word lists, readers.
    readSettings();
    // 16. The window's own hint.
    mainHint = QStringLiteral("TEMBRO-0") + ProgramVersion.mid(0, 1) + ProgramVersion.mid(2, 1) +
               (Settings.Portable == 1 ? QStringLiteral(" Stereo Internet Portable SOUND")
                                       : QStringLiteral(" Stereo Internet DECK"));
    setHint(this, mainHint, false);
    // 17. Per-button station files.
    readButtonFiles();
    // 18. Logos of the buttons without caption.
    if (stationButton(14)->text().isEmpty()) showLogoOnButton14();
    if (stationButton(16)->text().isEmpty()) showLogoOnButton16();
    // 19. Update check.
    checkForUpdate();
    // 20. Random note caption of the spectrum area.
    shuffleNoteCaption();
    // 21. Picture of the history item.
    setMenuImage(keepHistoryAction,
                 Settings.SaveHistoryCheck == 1 && WinVersion == QLatin1String("XP") ? 21 : 18);
    // 22. Double-buffered painting: every Qt widget paints through a back buffer; make sure
    // nothing paints on screen directly.
    setAttribute(Qt::WA_PaintOnScreen, false);
    // 23. Spectrum bitmap.
    createSpectrumBitmap();
    // 24. Remember HideStart.
    const int hideStart = Settings.HideStart;
    if (hideStart == 1) {
        startHiddenAction->setText(QStringLiteral("Развернуть"));
        setMenuImage(startHiddenAction, 5);
    }
    // 25. Start-up playing and hiding.
    startStation = Settings.AutoPlayStation;
    if (hasResumeMarker()) {
        Settings.HideStart = 0;
        startStation = takeResumeMarker();
        pressAndPlayStartStation();
    } else if (Settings.AutoRunStation == 1) {
        startStation = Settings.AutoPlayStation;
        pressAndPlayStartStation();
    }
    syncAutostart();
    if (Settings.HideStart == 1) {
        windowShown = 0;
        hideOrShowAction->setText(QStringLiteral("Развернуть"));
        setMenuImage(hideOrShowAction, 5);
        startHiddenAction->setText(QStringLiteral("Развернуть"));
        setMenuImage(startHiddenAction, 5);
        hide();
    }
    Settings.HideStart = hideStart;
}

// ---- Close, destroy --------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* e) {
    // A close request never closes the window: it hides it into the tray or brings it back.
    e->ignore();
    hideOrShow();
}

void MainWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // No taskbar button: the window is reached through itself and its tray icon.
    platform::setSkipTaskbar(this);
}

void MainWindow::shutDown() {
    if (destroyed_ || !creationDone_) return;
    destroyed_ = true;
    try {
        freeSpectrumBitmap();
        closeAudioOutput();
        writeSettings();
    } catch (const std::exception&) {
        // Nothing can be shown any more while the process ends.
    }
    // The title duties finish their queued file writes while the controls still exist.
    Titles.reset();
    titlesWindowHost.reset();
}

void MainWindow::saveForSessionEnd() {
    // The history is written as each title is recorded; the settings wait for the end.
    if (destroyed_ || !creationDone_) return;
    try {
        writeSettings();
    } catch (const std::exception&) {
        // The end of the run writes them again.
    }
}

// ---- Commands --------------------------------------------------------------------------------

bool MainWindow::exitOrStopShowsExit() const {
    return quitOrStopCommand_ == QuitOrStop::Exit;
}

void MainWindow::quitOrStop() {
    if (!exitOrStopShowsExit()) {
        // Stop form: switch the radio off.
        const HSTREAM h = streamHandle.exchange(0);
        if (h != 0) freeStream(h);
        showIdleDisplay();
        trayIcon->setToolTip(ProductName);
        unhighlightActiveButton();
        if (activeStation >= 0 && activeStation < 20) {
            QToolButton* b = stationButton(activeStation);
            b->setPalette(QPalette());  // window-text colour again
            b->setChecked(false);
            if (b->text().isEmpty()) {
                if (activeStation == 14) showLogoOnButton14();
                if (activeStation == 16) showLogoOnButton16();
            }
        }
        noteCaptionShuffle->stop();
        switchToExitCommand();
        if (outputActive) outputReleaseDelay->start();
        return;
    }
    // Exit form: leave the program.
    if (Settings.AutoRun == 1) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral(" Программа будет закрыта!"),
                        QStringLiteral("Отключить автозапуск радио?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() == QMessageBox::Yes) {
            unregisterAutostart();
            Settings.AutoRun = 0;
            Settings.HideStart = 0;
        }
    }
    // exit(), not quit(): quit() first asks the windows to close, and this window
    // answers a close request by hiding into the tray.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void MainWindow::switchToStopCommand() {
    quitOrStopCommand_ = QuitOrStop::Stop;
    quitOrStopAction->setText(QStringLiteral("Выкл."));
    setMenuImage(quitOrStopAction, 2);
    quitOrStopAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void MainWindow::switchToExitCommand() {
    quitOrStopCommand_ = QuitOrStop::Exit;
    quitOrStopAction->setText(QStringLiteral("Выход"));
    setMenuImage(quitOrStopAction, 3);
    quitOrStopAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F4));
    stopTrayAnimation();
    trayIcon->setIcon(idleTrayIcon);
}

void MainWindow::hideOrShow() {
    if (windowShown) {
        hide();
        windowShown = 0;
        hideOrShowAction->setText(QStringLiteral("Развернуть"));
        setMenuImage(hideOrShowAction, 5);
    } else {
        show();
        windowShown = 1;
        hideOrShowAction->setText(QStringLiteral("Скрыть"));
        setMenuImage(hideOrShowAction, 4);
        bringToFrontUnfocused();
    }
}

void MainWindow::bringToFrontUnfocused() {
    if (QWidget* w = focusWidget()) w->clearFocus();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);  // the window itself, so the keys reach its handlers
}

void MainWindow::restartProgram() {
    if (stationText->text() != SilenceText) writeResumeMarker();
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
    // exit(), not quit(): quit() first asks the windows to close, and this window
    // answers a close request by hiding into the tray.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// ---- Files -----------------------------------------------------------------------------------

bool MainWindow::hasResumeMarker() const {
    return QFileInfo::exists(dataFolder() + QStringLiteral("fixplay.tmp"));
}

void MainWindow::openWithDefaultApplication(const QString& file, const QString& mimeType) {
    // The file is always handed over as an absolute path (never read as an option), and
    // the desktop's default application for the type is started directly, without a shell.
    const QString path = QFileInfo(file).absoluteFilePath();
    const defaultapp::XdgPaths xdg = defaultapp::XdgPaths::fromEnvironment();
    if (const auto app = defaultapp::findDefaultApplication(mimeType, xdg)) {
        std::optional<QStringList> command = defaultapp::commandLine(*app, path);
        // A console program (a text editor such as vim) runs in the system's terminal.
        if (command && app->terminal) {
            const QString terminal =
                QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
            if (terminal.isEmpty())
                command.reset();
            else
                command = QStringList{terminal, QStringLiteral("-e")} + *command;
        }
        if (command) {
            const QString program = command->takeFirst();
            if (QProcess::startDetached(program, *command)) return;
        }
    }
    // No usable default: the file is opened by its own type.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
