// The application's parts and their wiring: every connection between the window, the
// player, the volume, the tray, the analyser and the title duties is made here.
#include "app/application.h"

#include <QGuiApplication>

#include "app/titles_host_adapter.h"
#include "playback/display_trace.h"
#include "playback/status_text.h"
#include "shell/gadget_rules.h"
#include "shell/input_filter.h"
#include "shell/mpris.h"
#include "shell/title_notifier.h"
#include "spectrum/spectrum_analyser.h"
#include "stations/station_archive.h"
#include "titles/clipboard.h"
#include "titles/title_logic.h"
#include "titles/titles_controller.h"
#include "ui/hints.h"
#include "ui/tray.h"

// Members are built in their declaration order, so settings and player_ exist before volume_ takes
// them. tray_ is made in the body because it needs the window's pictures and menu.
Application::Application(Creation creation)
    : window_(std::make_unique<MainWindow>()), player_(this), volume_(player_, settings, this) {
    setObjectName(QStringLiteral("application"));
    const MainWindow::Pictures& pictures = window_->pictures();
    tray_ = std::make_unique<Tray>(pictures.trayAnimationFrames, pictures.idleTrayIcon,
                                   window_->mainMenu(), this);
    tray_->setHint(ProductName);
    // Everything is wired before start() below, so no report from the player or the volume is
    // missed.
    wireDisplay();
    wireSleepTimer();
    wireAutostart();
    wireStations();
    wireProxy();
    wireUpdate();
    wireLostSignal();
    // The window's own commands; the rest are connected with the controls they belong to.
    const MainWindow::Actions& a = window_->actions();
    connect(a.quitOrStopAction, &QAction::triggered, this, &Application::quitOrStop);
    connect(a.hideOrShowAction, &QAction::triggered, this, &Application::hideOrShow);
    // A close request hides the window; one that reaches a window already minimised to the
    // taskbar (no tray) leaves it there.
    connect(window_.get(), &MainWindow::closeRequested, this, [this] {
        if (windowShown_) hideOrShow();
    });
    installGadget();
    wireMediaControls();
    wireNotifications();
    // With FormOnly, neither the start-up nor the bus registration runs; start() can be called
    // later.
    if (creation == Creation::Run) {
        start();
        registerMediaControls();
    }
}

Application::~Application() {
    // The destructor performs the whole shutdown here.
    shutDown();
}

// What the player and the volume report, shown by the window and the tray.
void Application::wireDisplay() {
    MainWindow* w = window_.get();
    // spectrum_ is null until it is created, so the analyser starts only if it exists. The
    // computer-volume slider is enabled unless systemVersion is "XP" or "2000".
    connect(&player_, &Player::outputOpened, this, [this] {
        volume_.startSystemVolumePoll();
        if (spectrum_) spectrum_->start();
        if (systemVersion != QLatin1String("XP") && systemVersion != QLatin1String("2000"))
            window_->setSystemVolumeEnabled(true);
    });
    // Closing undoes the opening, but the slider is disabled here whatever the system version.
    connect(&player_, &Player::outputClosed, this, [this] {
        volume_.stopSystemVolumePoll();
        if (spectrum_) spectrum_->stop();
        window_->setSystemVolumeEnabled(false);
    });
    connect(&player_, &Player::outputFailed, this, &Application::openAudioOutputFailed);
    connect(&player_, &Player::globalMuteKeyPressed, &volume_, &VolumeController::toggleMute);
    connect(&player_, &Player::connecting, this, &Application::onConnecting);
    connect(&player_, &Player::connectionFailed, this, &Application::onConnectionFailed);
    connect(&player_, &Player::bufferingProgress, this, &Application::onBufferingProgress);
    connect(&player_, &Player::bufferingComplete, this, &Application::onBufferingComplete);
    connect(&player_, &Player::stationNameReceived, this, &Application::onStationNameReceived);
    connect(&player_, &Player::titleReceived, this, &Application::onTitleReceived);
    // Received headers need no display of their own, only the tray hint and the buffering
    // follow-up that afterReport does.
    connect(&player_, &Player::headersReceived, this, &Application::afterReport);
    connect(&player_, &Player::streamReady, this, &Application::onStreamReady);
    connect(&player_, &Player::connectionFinished, this, &Application::onConnectionFinished);
    connect(&player_, &Player::statusLineChanged, this, &Application::onStatusLineChanged);
    connect(&player_, &Player::playTimeChanged, w, &MainWindow::showPlayTime);

    connect(&volume_, &VolumeController::radioSliderPositionRequested, w,
            &MainWindow::setRadioVolumePosition);
    connect(&volume_, &VolumeController::systemSliderPositionRequested, w,
            &MainWindow::setSystemVolumePosition);
    connect(&volume_, &VolumeController::radioVolumeShown, w, &MainWindow::showRadioVolume);
    connect(&volume_, &VolumeController::systemVolumeShown, w, &MainWindow::showSystemVolume);
    connect(&volume_, &VolumeController::muteChanged, w, &MainWindow::showMuted);
    connect(&volume_, &VolumeController::muteBlinkToggled, w, &MainWindow::toggleMuteBlink);
    connect(&volume_, &VolumeController::mutePictureRestored, w, &MainWindow::restoreMutePicture);
    // The volume controller asks through this callback whether the user holds the computer-volume
    // slider, so it never touches the window itself.
    volume_.setSystemSliderHeld([w] { return w->isSystemVolumeHeld(); });

    connect(w, &MainWindow::titleMenuRequested, this, &Application::onTitleMenuRequested);
}

// The controls' handlers are connected while the settings are read, once the sliders have
// their positions from the file; the positions they have then are taken over.
void Application::connectControls() {
    // The flag is set before anything else because onBufferMoved below reaches updateBufferHint,
    // which calls connectControls again; that nested call must return at once.
    if (controlsConnected_) return;
    controlsConnected_ = true;
    MainWindow* w = window_.get();
    connect(w, &MainWindow::stationButtonClicked, this, &Application::onStationButtonClicked);
    connect(w, &MainWindow::radioVolumeMoved, &volume_, &VolumeController::onRadioSliderMoved);
    connect(w, &MainWindow::systemVolumeMoved, &volume_, &VolumeController::onSystemSliderMoved);
    connect(w, &MainWindow::bufferMoved, this, &Application::onBufferMoved);
    connect(w, &MainWindow::muteButtonPressed, &volume_, &VolumeController::switchMuteState);
    connect(w, &MainWindow::muteButtonReleased, &volume_, &VolumeController::onMuteButtonReleased);
    connect(w, &MainWindow::radioVolumeNumberClicked, &volume_,
            &VolumeController::raiseRadioToFull);
    connect(w, &MainWindow::systemVolumeNumberClicked, &volume_,
            &VolumeController::setComputerToThird);
    const MainWindow::Actions& a = w->actions();
    connect(a.toggleMuteAction, &QAction::triggered, &volume_, &VolumeController::toggleMute);
    connect(a.switchTitleEncodingAction, &QAction::triggered, this,
            [this] { switchEncoding(false); });
    connect(a.switchStationEncodingAction, &QAction::triggered, this,
            [this] { switchEncoding(true); });

    // The slider positions already in place are handed over: the radio volume to the controller,
    // and the buffer through onBufferMoved.
    volume_.takeRadioSliderPosition(w->radioVolumePosition());
    volume_.setControlsConnected(true);
    volume_.showRadioVolume();
    onBufferMoved(w->bufferPosition());
}

// The slider runs negative, and its negation is the pre-load share: -40 gives PreLoading 40.
// Anything below -99 (the top, such as -100) means the whole buffer, with PreLoading held at 99.
void Application::onBufferMoved(int position) {
    if (position < -99) {
        bufferFull_ = true;
        settings.PreLoading = 99;
    } else {
        bufferFull_ = false;
        settings.PreLoading = -position;
    }
    updateBufferHint();
}

void Application::installTitles() {
    // Runs once. The host adapter is made first because the controller takes it by reference; it
    // is declared before titles_, so it is destroyed after it.
    if (titles_) return;
    titlesHost_ = std::make_unique<ApplicationTitlesHost>(*this);
    titles_ = std::make_unique<titles::TitlesController>(*titlesHost_);
    MainWindow* w = window_.get();
    // Each handler checks titles_ when it fires rather than when it is connected.
    connect(w, &MainWindow::favouriteClicked, this, [this] {
        if (titles_) titles_->onFavouriteButtonClicked();
    });
    // This helper connects an action to a member-function pointer of the controller, called only
    // while the controller exists.
    auto command = [this](QAction* a, void (titles::TitlesController::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] {
            if (titles_) (titles_.get()->*handler)();
        });
    };
    const MainWindow::Actions& a = w->actions();
    command(a.openHistoryAction, &titles::TitlesController::openHistory);
    command(a.editHistoryExclusionsAction, &titles::TitlesController::editHistoryExclusions);
    command(a.openFavouritesAction, &titles::TitlesController::openFavourites);
    command(a.editSilentWordsAction, &titles::TitlesController::editSilentWords);
    command(a.copyTitleAction, &titles::TitlesController::copyTitle);
    connect(a.keepHistoryAction, &QAction::triggered, this, [this](bool checked) {
        if (titles_) titles_->keepHistory(checked);
    });
    // "Копировать" of the proxy text: the text as the panel shows it, the password masked.
    connect(a.copyProxySettingsAction, &QAction::triggered, this,
            [this] { titles::copyToClipboard(window_->proxySummaryText()); });
}

void Application::createSpectrum() {
    // The parts are gathered once, at creation; later calls keep the existing analyser.
    if (!spectrum_) spectrum_ = std::make_unique<SpectrumAnalyser>(spectrumParts(), this);
}

SpectrumParts Application::spectrumParts() {
    const MainWindow::Actions& a = window_->actions();
    SpectrumParts parts;
    parts.spectrumBox = window_->spectrumBox();
    // The order High, Normal, Medium, Low matches the indices 0 to 3 used by checkFftItem.
    parts.qualityActions = {a.setSpectrumQualityHighAction, a.setSpectrumQualityNormalAction,
                            a.setSpectrumQualityMediumAction, a.setSpectrumQualityLowAction};
    parts.mainMenu = window_->mainMenu();
    // The lambda holds the raw window pointer; the window is owned by this object through window_.
    parts.disableCopy = [w = window_.get()] { w->setCopyTitleEnabled(false); };
    parts.settings = &settings;
    parts.streamHandle = player_.streamHandle();
    parts.systemVersion = &systemVersion;
    parts.reapplying = &reapplying_;
    parts.styleSource = window_.get();
    useEngine(parts);
    return parts;
}

bool Application::isExcludedTitle() {
    if (titles_) return titles_->isExcludedTitle();
    // Without the controller, the check uses an empty word list in place of the stored exclusions.
    return titles::IsExcludedText(player_.trackTitle(), {});
}

// The right button on the title areas: the copy command is offered only for a title that
// may be copied.
void Application::onTitleMenuRequested(MainWindow::TitleArea area, const QPoint& globalPos) {
    // Over the title text, copying needs only a non-excluded title. Over the title box it also
    // needs a non-idle display and non-empty text. Any other area offers no copy.
    const bool excluded = isExcludedTitle();
    bool copy = false;
    if (area == MainWindow::TitleArea::TitleText)
        copy = !excluded;
    else if (area == MainWindow::TitleArea::TitleBox)
        copy = !excluded && !isIdle() && !window_->titleText().isEmpty();
    window_->setCopyTitleEnabled(copy);
    window_->popupMainMenu(globalPos);
}

// ---- settings --------------------------------------------------------------------------------

ReadContext Application::readContext() const {
    // The settingsContext copy keeps its folders, but the identity fields are always overwritten
    // with the current members.
    ReadContext ctx = settingsContext;
    ctx.ProductName = ProductName;
    ctx.ProgramVersion = ProgramVersion;
    ctx.systemVersion = systemVersion;
    return ctx;
}

QString Application::dataFolder() const {
    return ::dataFolder(settings, readContext());
}

void Application::readSettings() {
    ::readSettings(*this, settings, settingsFileState, readContext());
}

void Application::writeSettings() {
    ::writeSettings(*this, settings, settingsFileState, readContext());
}

QPoint Application::windowPosition() const {
    return window_->pos();
}

void Application::moveWindow(int left, int top) {
    window_->move(left, top);
}

void Application::moveToScreenCentre() {
    window_->moveToScreenCentre();
}

void Application::setOuterHeight(int height) {
    // Only FullOuterHeight selects the full client height; any other value gives the compact one.
    window_->setClientHeight(height == gadget::FullOuterHeight ? gadget::FullClientHeight
                                                               : gadget::CompactClientHeight);
}

void Application::setRadioVolumeSlider(int position) {
    window_->setRadioVolumePosition(position);
}

void Application::setBufferSlider(int position) {
    window_->setBufferPosition(position);
}

void Application::setPlayAtStartupAction(bool checked, const QString& caption,
                                         const QString& hint) {
    QAction* item = window_->actions().playAtStartupAction;
    item->setChecked(checked);
    item->setText(caption);
    hints::setHint(item, hint);
}

bool Application::restartOnSignalLoss() const {
    return window_->actions().restartOnSignalLossAction->isChecked();
}

void Application::setRestartOnSignalLoss(bool checked) {
    window_->actions().restartOnSignalLossAction->setChecked(checked);
}

void Application::checkFftItem(int quality) {
    const MainWindow::Actions& a = window_->actions();
    QAction* const qualities[4] = {a.setSpectrumQualityHighAction, a.setSpectrumQualityNormalAction,
                                   a.setSpectrumQualityMediumAction, a.setSpectrumQualityLowAction};
    // Indices 0 to 3 map to High through Low, so 2 checks Medium; anything else is ignored.
    if (quality >= 0 && quality <= 3) qualities[quality]->setChecked(true);
}

void Application::checkKeepHistoryAction() {
    window_->actions().keepHistoryAction->setChecked(true);
}

void Application::setSpectrumCaption(const QString& caption) {
    // Before the analyser exists, the caption is dropped.
    if (spectrum_) spectrum_->setSpectrumCaption(caption);
}

void Application::showRadioVolume() {
    // The first call connects the controls, which shows the volume it takes over.
    if (controlsConnected_)
        volume_.showRadioVolume();
    else
        connectControls();
}

void Application::updateBufferHint() {
    // The first call also connects the controls; after that, the share goes to the player and the
    // hint text to the window.
    connectControls();
    player_.setPreBufferShare(settings.PreLoading);
    window_->setBufferHint(bufferHintText(settings.PreLoading, bufferFull_));
}

void Application::enterFullBuffer() {
    // The order matters: a first connectControls runs onBufferMoved, which sets bufferFull_ from
    // the slider. Setting the flag afterwards keeps the full-buffer state.
    connectControls();
    bufferFull_ = true;
}

// The title-list hooks here and below do nothing while the titles controller does not exist.
void Application::readHistory() {
    if (titles_) titles_->readHistory();
}

void Application::readHistoryExclusions() {
    if (titles_) titles_->readHistoryExclusions();
}

void Application::readSilentWords() {
    if (titles_) titles_->readSilentWords();
}

void Application::writeHistory() {
    if (titles_) titles_->writeHistory();
}

void Application::clearHistoryMemo() {
    // Empties the history to its heading and queues its write; writeHistory follows.
    if (titles_) titles_->ClearHistory();
}

void Application::disableFavouriteButton() {
    window_->setFavouriteEnabled(false);
}

void Application::applySpectrumStyle() {
    if (spectrum_) spectrum_->applySpectrumStyle();
}

void Application::switchSpectrumTextStyles() {
    if (spectrum_) spectrum_->switchSpectrumTextStyles();
}
