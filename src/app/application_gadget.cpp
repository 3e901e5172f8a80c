// The window as a desktop gadget: the full and compact views, the topmost layer, the
// centre of the screen, the tray icon's buttons, the application-wide input hooks and the
// keyboard commands.
#include <QAction>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "app/application.h"
#include "platform/open_file.h"
#include "playback/display_trace.h"
#include "shell/gadget_rules.h"
#include "shell/input_filter.h"
#include "spectrum/spectrum_analyser.h"
#include "titles/titles_controller.h"
#include "ui/display_texts.h"
#include "ui/tray.h"

void Application::installGadget() {
    MainWindow* w = window_.get();
    gadget::ApplicationInputFilter::Scene scene = w->inputScene();
    scene.compact = [this] { return settings.Window == 1; };
    scene.wheelStep = [this] { return wheelStep; };
    scene.tidyFocus = [this] { tidyFocus(); };
    inputFilter_ = std::make_unique<gadget::ApplicationInputFilter>(std::move(scene));
    qApp->installEventFilter(inputFilter_.get());

    const MainWindow::Actions& a = w->actions();
    connect(a.toggleCompactViewAction, &QAction::triggered, this, &Application::toggleCompactView);
    connect(a.toggleAlwaysOnTopAction, &QAction::triggered, this, &Application::toggleAlwaysOnTop);
    connect(a.centreWindowAction, &QAction::triggered, this, &Application::centreWindow);
    connect(w, &MainWindow::keyPressed, this, &Application::onKeyPressed);
    connect(w, &MainWindow::keyReleased, this, &Application::onKeyReleased);
    // No hint: the status line again.
    connect(w, &MainWindow::hintCleared, this,
            [this] { window_->showStatusLine(player_.statusLine()); });

    // For the end-to-end tests: the mute and the radio volume as the window shows them.
    connect(&volume_, &VolumeController::muteChanged, this, [](bool muted) {
        traceDisplay("Mute", muted ? QStringLiteral("on") : QStringLiteral("off"));
    });
    connect(&volume_, &VolumeController::radioVolumeShown, this,
            [](int percent) { traceDisplay("RadioVolume", QString::number(percent)); });

    connect(tray_.get(), &Tray::pressed, this, &Application::onTrayPressed);
    connect(tray_.get(), &Tray::availabilityChanged, this, &Application::onTrayAvailabilityChanged);
    connect(w, &MainWindow::minimisedChanged, this, &Application::onMinimisedChanged);
    connect(tray_.get(), &Tray::doubleClicked, this, &Application::hideOrShow);
    connect(tray_.get(), &Tray::clicked, this, [this] {
        if (window_->isVisible()) window_->bringToFrontUnfocused();
    });
}

// After the wheel moved a slider and at every key: the window forward with no control
// focused (a system older than "10" only loses the control's focus).
void Application::tidyFocus() {
    if (systemVersion == QLatin1String("10")) {
        window_->bringToFrontUnfocused();
    } else if (QWidget* f = window_->focusWidget()) {
        f->clearFocus();
    }
}

bool Application::sliderByUser() const {
    return inputFilter_ && inputFilter_->sliderByUser();
}

// ---- Views ---------------------------------------------------------------------------------

void Application::toggleCompactView() {
    MainWindow* w = window_.get();
    // The screen that shows the window (the primary one when it is on none).
    QScreen* screen = QGuiApplication::screenAt(w->frameGeometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect work = screen->availableGeometry();
    // The frame is whatever the window manager gives the window.
    const gadget::ViewChange v =
        gadget::nextView(w->pos().y(), w->outerHeight(), w->height(), work.top(), work.height());
    w->setClientHeight(v.clientHeight);
    if (v.top != w->pos().y()) w->move(w->pos().x(), v.top);
    settings.Window = v.windowSetting;
    traceDisplay("View", v.windowSetting == 1 ? QStringLiteral("compact") : QStringLiteral("full"));
}

void Application::toggleAlwaysOnTop() {
    settings.TopMost = settings.TopMost == 1 ? 0 : 1;
    applyAlwaysOnTop();
    writeSettings();
}

void Application::applyAlwaysOnTop() {
    window_->showAlwaysOnTop(settings.TopMost == 1);
}

void Application::centreWindow() {
    window_->moveToScreenCentre();
    showWindowAgain();
}

// ---- Tray ------------------------------------------------------------------------------------

void Application::onTrayPressed(Qt::MouseButton button) {
    if (button == Qt::RightButton) {
        // The menu opens next: the title may be copied unless it is excluded or silence.
        const bool copy = !isExcludedTitle() && window_->stationText() != display::SilenceText;
        window_->setCopyTitleEnabled(copy);
        traceDisplay("CopyCommand", copy ? QStringLiteral("on") : QStringLiteral("off"));
    } else if (button == Qt::MiddleButton) {
        window_->actions().toggleMuteAction->trigger();
    } else if (button == Qt::LeftButton && !windowShown_) {
        showWindowAgain();
    }
}

// A tray that comes up takes the window that waited minimised on the taskbar; when the tray
// goes away, a window hidden in it comes back minimised to the taskbar.
void Application::onTrayAvailabilityChanged(bool available) {
    traceDisplay("Tray", available ? QStringLiteral("on") : QStringLiteral("off"));
    window_->setTrayAvailable(available);
    if (windowShown_) return;
    if (available)
        window_->hide();
    else
        window_->minimiseToTaskbar();
}

// Without a tray, minimised is the hidden state: the desktop's own minimise and restore (its
// taskbar) keep the command's caption right.
void Application::onMinimisedChanged(bool minimised) {
    if (tray_->isAvailable() || minimised != windowShown_) return;
    windowShown_ = !minimised;
    window_->showHideOrShowCommand(windowShown_);
}

void Application::showWindowAgain() {
    window_->showRestored();
    windowShown_ = true;
    window_->showHideOrShowCommand(true);
    traceDisplay("Window", QStringLiteral("shown"));
}

// ---- Keys ------------------------------------------------------------------------------------

void Application::onKeyPressed(int key, Qt::KeyboardModifiers modifiers, quint32 keyboardCode) {
    using gadget::KeyCommand;
    const MainWindow::Actions& a = window_->actions();
    switch (gadget::keyPressCommand(key, modifiers)) {
        case KeyCommand::ToggleCompactView:
            toggleCompactView();
            break;
        case KeyCommand::HideOrShow:
            hideOrShow();
            break;
        case KeyCommand::ToggleMute:
            a.toggleMuteAction->trigger();
            break;
        // The proxy panel's command.
        case KeyCommand::OpenProxySettings:
            a.openProxySettingsAction->trigger();
            break;
        // A second switch during one connection is refused by the player.
        case KeyCommand::SwitchStationEncoding:
            switchEncoding(true);
            break;
        case KeyCommand::SwitchTitleEncoding:
            switchEncoding(false);
            break;
        case KeyCommand::ExitCommand:
            if (exitOrStopShowsExit()) quitOrStop();
            break;
        case KeyCommand::StopCommand:
            if (!exitOrStopShowsExit()) quitOrStop();
            break;
        default:
            break;
    }
    // The station keys: Ctrl+Alt+digit reaches only the buttons 10 to 19, Ctrl+digit the
    // buttons 0 to 9; the button is clicked as the mouse would.
    const int station = gadget::stationForKey(key, modifiers, keyboardCode);
    if (station >= 0) {
        traceDisplay("StationKey", QString::number(station));
        window_->clickStationButton(station);
    }
}

void Application::onKeyReleased(int key, Qt::KeyboardModifiers modifiers) {
    using gadget::KeyCommand;
    const MainWindow::Actions& a = window_->actions();
    switch (gadget::keyReleaseCommand(key, modifiers)) {
        // The manual's command.
        case KeyCommand::OpenManual:
            a.openManualAction->trigger();
            break;
        case KeyCommand::ReloadSettings:
            reloadSettingsFile();
            break;
        case KeyCommand::OpenSettingsFile:
            openSettingsInEditor();
            break;
        case KeyCommand::OpenHistory:
            a.openHistoryAction->trigger();
            break;
        case KeyCommand::OpenFavourites:
            a.openFavouritesAction->trigger();
            break;
        case KeyCommand::EditHistoryExclusions:
            a.editHistoryExclusionsAction->trigger();
            break;
        case KeyCommand::EditSilentWords:
            a.editSilentWordsAction->trigger();
            break;
        case KeyCommand::MirrorSpectrumOn:
        case KeyCommand::MirrorSpectrumOff:
            if (spectrum_)
                spectrum_->setMirror(gadget::keyReleaseCommand(key, modifiers) ==
                                     KeyCommand::MirrorSpectrumOn);
            break;
        case KeyCommand::FlipSpectrumOn:
        case KeyCommand::FlipSpectrumOff:
            if (spectrum_)
                spectrum_->setFlip(gadget::keyReleaseCommand(key, modifiers) ==
                                   KeyCommand::FlipSpectrumOn);
            break;
        case KeyCommand::Restart:
            restartProgram();
            break;
        // The favourite mark, whether or not the button offers it now.
        case KeyCommand::AddFavourite:
            if (titles_) titles_->onFavouriteButtonClicked();
            break;
        default:
            break;
    }
}

void Application::reloadSettingsFile() {
    try {
        ::reloadSettings(*this, settings, settingsFileState, readContext());
    } catch (const SettingsIoError& e) {
        QMessageBox::critical(window_.get(), ProductName, e.message());
    }
}

void Application::openSettingsInEditor() {
    platform::openInTextEditor(dataFolder() + QStringLiteral("Settings.ini"));
}
