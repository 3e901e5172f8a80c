// The main window's lifecycle: the creation sequence, close requests, destruction, the exit
// and stop command, the self-restart and the two small file helpers.
#include "app/tform1.h"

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

TForm1::TForm1(QWidget* parent, Creation creation) : QWidget(parent) {
    buildForm();
    // The window's own commands; the other items are connected by their subsystems.
    connect(N[1], &QAction::triggered, this, &TForm1::N1Click);
    connect(N[2], &QAction::triggered, this, &TForm1::N2Click);
    if (creation == Creation::Run) FormCreate();
}

TForm1::~TForm1() {
    FormDestroy();
    // Helpers that filter the controls' events point back to this window: end them while
    // the window is still whole, before the base destructor hides and deletes the controls.
    const QList<QObject*> helpers = findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    for (QObject* o : helpers)
        if (!o->isWidgetType()) delete o;
}

QString TForm1::streamKind() const {
    std::lock_guard<std::mutex> lock(streamKindMutex_);
    return streamKind_;
}

void TForm1::setStreamKind(const QString& kind) {
    std::lock_guard<std::mutex> lock(streamKindMutex_);
    streamKind_ = kind;
}

// ---- Creation --------------------------------------------------------------------------------

void TForm1::FormCreate() {
    // An error raised by a step is shown in the standard error box; the remaining steps
    // are skipped and the window stays as the completed steps left it.
    try {
        runCreationSteps();
    } catch (const SettingsIoError& e) {
        QMessageBox::critical(this, ProductName, e.message());
    } catch (const std::exception& e) {
        QMessageBox::critical(this, ProductName, QString::fromUtf8(e.what()));
    }
    creationDone_ = true;
}

void TForm1::runCreationSteps() {
    // 1. Identity texts.
    ProgramVersion = ::GetVersion();
    WinVersion = ::GetWinVer();
    ProductName = ::GetProductName();
    // 2. Caption and the idle tray hint.
    setWindowTitle(ProductName + QLatin1Char(' ') + ProgramVersion);
    TrayIcon1->setToolTip(ProductName);
    // 3. Hints go to the status line from now on.
    installAppHintHook();
    // 4. Start value of the dialog kind.
    Settings.TypeOpenDialog =
        (WinVersion == QLatin1String("XP") || WinVersion == QLatin1String("2000")) ? 0 : 1;
    // 5. Play-time line and the sleep-timer labels.
    GroupBox3->setTitle(PlayTimePrefix + PlayTimeZero + QStringLiteral("  "));
    Label5->setText(QStringLiteral("Sleep Timer 0:00:00"));
    Label16->setText(QStringLiteral("Sleep Timer 0:00:00"));
    // 6. The favourites button in the active colour.
    {
        QPalette p = BitBtn1->palette();
        p.setColor(QPalette::ButtonText, ActiveColour);
        BitBtn1->setPalette(p);
    }
    // 7. Application-wide message hook.
    installAppMessageHook();
    // 8. Slider frames.
    installSliderFrameProc();
    // 9. Volume slider ranges.
    TrackBar1->setRange(0, 100);
    TrackBar2->setRange(0, 100);
    // 10. Pictures.
    Image2->setPixmap(Image3Picture);
    const std::pair<int, int> images[] = {{11, 0},  {21, 0},  {2, 4},   {1, 3},   {9, 6},
                                          {13, 9},  {14, 10}, {17, 11}, {24, 17}, {25, 20},
                                          {26, 19}, {7, 13},  {32, 22}, {33, 4},  {5, 25}};
    for (auto [n, index] : images) setMenuImage(N[n], index);
    SpeedButton21->setIcon(ImageList5.value(0));
    BitBtn1->setIcon(ImageList4.value(0));
    Image6->setPixmap(ImageList6.value(0).pixmap(11, 11));
    TrayIcon1->setIcon(Image1Icon);
    TrayIcon1->show();
    // 11. Titles and station names decoded as UTF-8.
    TitleAnsi = false;
    StationAnsi = false;
    TitleEncodingName = QStringLiteral("UTF-8");
    StationEncodingName = QStringLiteral("UTF-8");
    // 12. Wheel step; the proxy text in the active colour.
    WheelStep = 1;
    {
        QPalette p = Label14->palette();
        p.setColor(QPalette::WindowText, ActiveColour);
        Label14->setPalette(p);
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
    Readcfg();
    // 16. The window's own hint.
    MainHint = QStringLiteral("TEMBRO-0") + ProgramVersion.mid(0, 1) + ProgramVersion.mid(2, 1) +
               (Settings.Portable == 1 ? QStringLiteral(" Stereo Internet Portable SOUND")
                                       : QStringLiteral(" Stereo Internet DECK"));
    setHint(this, MainHint, false);
    // 17. Per-button station files.
    ReadCfgStBtn();
    // 18. Logos of the buttons without caption.
    if (SpeedButton(14)->text().isEmpty()) BitmapOnSB14();
    if (SpeedButton(16)->text().isEmpty()) BitmapOnSB16();
    // 19. Update check.
    VeriVer();
    // 20. Random note caption of the spectrum area.
    RandomNote();
    // 21. Picture of the history item.
    setMenuImage(N[23],
                 Settings.SaveHistoryCheck == 1 && WinVersion == QLatin1String("XP") ? 21 : 18);
    // 22. Double-buffered painting: every Qt widget paints through a back buffer; make sure
    // nothing paints on screen directly.
    setAttribute(Qt::WA_PaintOnScreen, false);
    // 23. Spectrum bitmap.
    SpectrumBitmapCreate();
    // 24. Remember HideStart.
    const int hideStart = Settings.HideStart;
    if (hideStart == 1) {
        N[33]->setText(QStringLiteral("Развернуть"));
        setMenuImage(N[33], 5);
    }
    // 25. Start-up playing and hiding.
    StartStation = Settings.AutoPlayStation;
    if (FixPlayExists()) {
        Settings.HideStart = 0;
        StartStation = ReadBtnPlay();
        playSB();
    } else if (Settings.AutoRunStation == 1) {
        StartStation = Settings.AutoPlayStation;
        playSB();
    }
    CheckAutoRun();
    if (Settings.HideStart == 1) {
        WindowShown = 0;
        N[2]->setText(QStringLiteral("Развернуть"));
        setMenuImage(N[2], 5);
        N[33]->setText(QStringLiteral("Развернуть"));
        setMenuImage(N[33], 5);
        hide();
    }
    Settings.HideStart = hideStart;
}

// ---- Close, destroy --------------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent* e) {
    // A close request never closes the window: it hides it into the tray or brings it back.
    e->ignore();
    N2Click();
}

void TForm1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // No taskbar button: the window is reached through itself and its tray icon.
    platform::setSkipTaskbar(this);
}

void TForm1::FormDestroy() {
    if (destroyed_ || !creationDone_) return;
    destroyed_ = true;
    try {
        SpectrumBitmapFree();
        bassdeactivate();
        Writecfg();
    } catch (const std::exception&) {
        // Nothing can be shown any more while the process ends.
    }
    // The title duties finish their queued file writes while the controls still exist.
    Titles.reset();
    TitlesWindowHost.reset();
}

void TForm1::saveForSessionEnd() {
    // The history is written as each title is recorded; the settings wait for the end.
    if (destroyed_ || !creationDone_) return;
    try {
        Writecfg();
    } catch (const std::exception&) {
        // The end of the run writes them again.
    }
}

// ---- Commands --------------------------------------------------------------------------------

bool TForm1::N1IsExit() const {
    return N[1]->text() == QStringLiteral("Выход");
}

void TForm1::N1Click() {
    if (!N1IsExit()) {
        // Stop form: switch the radio off.
        const HSTREAM h = StreamHandle.exchange(0);
        if (h != 0) freeStream(h);
        SilentFix();
        TrayIcon1->setToolTip(ProductName);
        ComBackFontColor();
        if (ActiveStation >= 0 && ActiveStation < 20) {
            QToolButton* b = SpeedButton(ActiveStation);
            b->setPalette(QPalette());  // window-text colour again
            b->setChecked(false);
            if (b->text().isEmpty()) {
                if (ActiveStation == 14) BitmapOnSB14();
                if (ActiveStation == 16) BitmapOnSB16();
            }
        }
        Timer5->stop();
        SetExit();
        if (OutputActive) Timer7->start();
        return;
    }
    // Exit form: leave the program.
    if (Settings.AutoRun == 1) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral(" Программа будет закрыта!"),
                        QStringLiteral("Отключить автозапуск радио?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() == QMessageBox::Yes) {
            unregautorun();
            Settings.AutoRun = 0;
            Settings.HideStart = 0;
        }
    }
    // exit(), not quit(): quit() first asks the windows to close, and this window
    // answers a close request by hiding into the tray.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void TForm1::SetOff() {
    N[1]->setText(QStringLiteral("Выкл."));
    setMenuImage(N[1], 2);
    N[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void TForm1::SetExit() {
    N[1]->setText(QStringLiteral("Выход"));
    setMenuImage(N[1], 3);
    N[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F4));
    stopTrayAnimation();
    TrayIcon1->setIcon(Image1Icon);
}

void TForm1::N2Click() {
    if (N[2]->text() == QStringLiteral("Скрыть")) {
        hide();
        WindowShown = 0;
        N[2]->setText(QStringLiteral("Развернуть"));
        setMenuImage(N[2], 5);
    } else {
        show();
        WindowShown = 1;
        N[2]->setText(QStringLiteral("Скрыть"));
        setMenuImage(N[2], 4);
        Focus();
    }
}

void TForm1::Focus() {
    if (QWidget* w = focusWidget()) w->clearFocus();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);  // the window itself, so the keys reach its handlers
}

void TForm1::restart() {
    if (Label4->text() != SilenceText) WriteBtnPlay();
    // The new copy waits for this process to end before its single-instance check, so it
    // neither meets the second-copy question nor reads a half-written Settings.ini.
    QProcess p;
    p.setProgram(RestartProgram.isEmpty() ? QCoreApplication::applicationFilePath()
                                          : RestartProgram);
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

bool TForm1::FixPlayExists() const {
    return QFileInfo::exists(DataFolder() + QStringLiteral("fixplay.tmp"));
}

void TForm1::OpenWithDefault(const QString& file, const QString& mimeType) {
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
