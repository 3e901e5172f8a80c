// The main window's behaviour as a view: what it shows when told, and the mouse behaviour
// of its buttons, numbers and title areas, told on as signals.
#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

#include "platform/skip_taskbar.h"
#include "shell/click_to_position_slider.h"
#include "titles/favourite_button.h"
#include "ui/display_texts.h"
#include "ui/hints.h"

using display::ActiveColour;

namespace {
// Buttons 14 and 16 are the only station buttons that show a picture from stationLogos; every logo
// step below returns early or does nothing for any other index.
bool isLogoButton(int i) {
    return i == 14 || i == 16;
}

// The application palette's button-text colour, used to take the accent colour off again.
QColor normalColour() {
    return QApplication::palette().color(QPalette::ButtonText);
}

// Sets both ButtonText and WindowText so the caption changes colour whichever role the style draws
// it with. A null button is accepted because stationButton returns nullptr for an index outside
// 0..19.
void setColour(QToolButton* b, const QColor& c) {
    if (!b) return;
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::WindowText, c);
    b->setPalette(p);
}

// Unlike setColour this does not check for null: its callers pass controls the window has built.
void setTextColour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

// The texts break lines with CR LF; the widgets get LF alone.
QString shown(QString text) {
    // For example "a\r\nb" becomes "a\nb"; a text without CR LF is returned unchanged.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
}  // namespace

// The watch steps come last because they connect to and install event filters on the controls the
// build steps create, such as stations_.buttons and the sliders.
MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    buildPictures();
    buildWindow();
    buildStationArea();
    buildSleepTimerArea();
    buildTitleView();
    buildSpectrumView();
    buildVolumeArea();
    buildStatusLine();
    buildProxyPanel();
    buildMainMenu();
    buildContextMenus();
    watchControls();
    watchGadgetControls();
    watchProxyControls();
}

MainWindow::~MainWindow() {
    // Helpers that filter the controls' events point back to this window: end them while
    // the window is still whole, before the base destructor hides and deletes the controls.
    const QList<QObject*> helpers = findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    // Only the non-widget direct children are deleted here; child widgets are left to the QWidget
    // destructor.
    for (QObject* o : helpers)
        if (!o->isWidgetType()) delete o;
}

// A null action or an index outside menuIcons leaves the item's icon as it was. For example, index
// 25 with only 20 pictures does nothing.
void MainWindow::setMenuImage(QAction* action, int index) {
    if (action && index >= 0 && index < pictures_.menuIcons.size())
        action->setIcon(pictures_.menuIcons.at(index));
}

// The first looks: the play time becomes PlayTimePrefix + "0:00:00.0" + two blanks, the sleep
// labels show "Sleep Timer 0:00:00", and the favourite button and proxy summary take the accent
// colour.
void MainWindow::applyStartLooks() {
    showPlayTime(display::PlayTimeZero);
    showSleepTime(QStringLiteral("0:00:00"));
    setTextColour(titles_.favouriteButton, QPalette::ButtonText, ActiveColour);
    volume_.radioVolumeSlider->setRange(0, 100);
    volume_.systemVolumeSlider->setRange(0, 100);
    volume_.muteButton->setPixmap(pictures_.muteNormalPicture);
    const Actions& a = actions_;
    // Each pair is an action and its index into pictures_.menuIcons; going through setMenuImage
    // means an index the list lacks is skipped rather than read out of range.
    const std::pair<QAction*, int> images[] = {{a.switchTitleEncodingAction, 0},
                                               {a.switchStationEncodingAction, 0},
                                               {a.hideOrShowAction, 4},
                                               {a.quitOrStopAction, 3},
                                               {a.toggleMuteAction, 6},
                                               {a.downloadUpdateAction, 9},
                                               {a.editArchiveAction, 10},
                                               {a.toggleAlwaysOnTopAction, 11},
                                               {a.historyMenuAction, 17},
                                               {a.openHistoryAction, 20},
                                               {a.openFavouritesAction, 19},
                                               {a.copyTitleAction, 13},
                                               {a.autostartMenuAction, 22},
                                               {a.startHiddenAction, 4},
                                               {a.miscMenuAction, 25}};
    for (auto [action, index] : images) setMenuImage(action, index);
    // value(0) yields an empty icon or picture when the list is empty, so these lines never index
    // past the end.
    sleepTimer_.sleepTimerButton->setIcon(pictures_.sleepTimerButtonIcons.value(0));
    titles_.favouriteButton->setIcon(pictures_.addFavouriteIcons.value(0));
    sleepTimer_.powerOffSwitch->setPixmap(pictures_.powerOffSwitchPictures.value(0).pixmap(11, 11));
    setTextColour(proxy_.proxySummary, QPalette::WindowText, ActiveColour);
}

// ---- Stations ------------------------------------------------------------------------------

QToolButton* MainWindow::stationButton(int index) const {
    // There are 20 station buttons. Any other index gives nullptr, and every caller below checks
    // for it or passes it to setColour, which ignores it.
    return (index >= 0 && index < 20) ? stations_.buttons[static_cast<size_t>(index)] : nullptr;
}

// Logo of button 14 (images 0, 1) or 16 (images 2, 3) of stationLogos.
void MainWindow::loadLogo(int index, bool highlighted) {
    // The image index is the button's base (0 for 14, 2 for 16) plus 1 when highlighted. For
    // example, button 16 highlighted uses image 3. value() gives an empty icon if stationLogos is
    // shorter.
    QToolButton* b = stationButton(index);
    if (!b || !isLogoButton(index)) return;
    const int image = (index == 14 ? 0 : 2) + (highlighted ? 1 : 0);
    b->setIcon(pictures_.stationLogos.value(image));
}

// The hint goes to the status line only, with no tool tip. On the two logo buttons an empty
// caption shows the unhighlighted logo alone, while a caption switches to text only and drops the
// icon.
void MainWindow::showStationCaption(int index, const QString& caption, const QString& hint) {
    QToolButton* b = stationButton(index);
    if (!b) return;
    b->setText(caption);
    hints::setHint(b, hint, false);
    if (!isLogoButton(index)) return;
    // A logo only while the caption is empty.
    if (caption.isEmpty()) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        loadLogo(index, false);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setIcon(QIcon());
    }
}

QString MainWindow::stationCaption(int index) const {
    QToolButton* b = stationButton(index);
    return b ? b->text() : QString();
}

bool MainWindow::isStationButtonDown(int index) const {
    QToolButton* b = stationButton(index);
    return b && b->isChecked();
}

void MainWindow::setStationButtonDown(int index, bool down) {
    if (QToolButton* b = stationButton(index)) b->setChecked(down);
}

void MainWindow::releaseStationFocus(int index) {
    if (QToolButton* b = stationButton(index)) b->clearFocus();
}

void MainWindow::showStationActive(int index) {
    setColour(stationButton(index), ActiveColour);
}

// Returns the caption to the palette's button-text colour and, on a logo button without a caption,
// puts back the unhighlighted logo that hovering may have replaced.
void MainWindow::showStationNormal(int index) {
    QToolButton* b = stationButton(index);
    if (!b) return;
    setColour(b, normalColour());
    if (isLogoButton(index) && b->text().isEmpty()) loadLogo(index, false);
}

// Unlike showStationNormal, this resets the whole palette to a default QPalette and unchecks the
// button. loadLogo ignores non-logo buttons, so calling it for them changes nothing.
void MainWindow::showStationStopped(int index) {
    QToolButton* b = stationButton(index);
    if (!b) return;
    b->setPalette(QPalette());  // window-text colour again
    b->setChecked(false);
    if (b->text().isEmpty()) loadLogo(index, false);
}

// Only the logo buttons react here; other buttons get the accent colour from showStationActive or
// the hover code in stationEvent.
void MainWindow::highlightStation(int index) {
    if (!isLogoButton(index)) return;
    if (stationCaption(index).isEmpty()) loadLogo(index, true);
    setColour(stationButton(index), ActiveColour);
}

// A checked logo button keeps its current picture, but its colour still goes back to normal.
void MainWindow::unhighlightStation(int index) {
    if (!isLogoButton(index)) return;
    QToolButton* b = stationButton(index);
    if (b && !b->isChecked()) loadLogo(index, false);
    setColour(b, normalColour());
}

void MainWindow::showStationLogo(int index) {
    if (isLogoButton(index) && stationCaption(index).isEmpty()) loadLogo(index, false);
}

void MainWindow::setStationButtonEnabled(int index, bool on) {
    if (QToolButton* b = stationButton(index)) b->setEnabled(on);
}

// ---- Station and title -----------------------------------------------------------------------

void MainWindow::showStationText(const QString& text) {
    titles_.stationText->setText(shown(text));
}

void MainWindow::showTitleText(const QString& text) {
    titles_.titleText->setText(shown(text));
}

void MainWindow::showTitleBox(const QString& text) {
    titles_.titleBox->setPlainText(shown(text));
}

QString MainWindow::stationText() const {
    return titles_.stationText->text();
}

QString MainWindow::titleText() const {
    return titles_.titleText->text();
}

QString MainWindow::titleBoxText() const {
    return titles_.titleBox->toPlainText();
}

void MainWindow::setTitleBoxEnabled(bool on) {
    titles_.titleBox->setEnabled(on);
}

void MainWindow::setFavouriteEnabled(bool on) {
    titles_.favouriteButton->setEnabled(on);
}

void MainWindow::setSpectrumEnabled(bool on) {
    titles_.spectrumBox->setEnabled(on);
}

QWidget* MainWindow::spectrumBox() const {
    return titles_.spectrumBox;
}

void MainWindow::showPlayTime(const QString& elapsed) {
    // For example, elapsed "0:01:05.3" gives PlayTimePrefix + "0:01:05.3" + two blanks as the
    // group box title, the same form resetPlayTimeCaption asks for with PlayTimeZero.
    areas_.spectrumViewGroup->setTitle(display::PlayTimePrefix + elapsed + QStringLiteral("  "));
}

void MainWindow::showSleepTime(const QString& remaining) {
    // The same text goes to both sleep-time labels, one in the title view and one in the spectrum
    // view.
    const QString text = QStringLiteral("Sleep Timer ") + remaining;
    titles_.titleViewSleepTime->setText(text);
    titles_.spectrumViewSleepTime->setText(text);
}

void MainWindow::showStatusLine(const QString& line) {
    QLabel* l = areas_.statusLineText;
    // The family is fixed while the size follows the title box: its point size if positive,
    // otherwise its pixel size. If neither is positive, the QFont default size stays.
    QFont font(QStringLiteral("MS Sans Serif"));
    const QFont memo = titles_.titleBox->font();
    if (memo.pointSizeF() > 0)
        font.setPointSizeF(memo.pointSizeF());
    else if (memo.pixelSize() > 0)
        font.setPixelSize(memo.pixelSize());
    l->setFont(font);
    l->setAlignment(Qt::AlignCenter);
    l->setText(line);
}

QString MainWindow::statusLineText() const {
    return areas_.statusLineText->text();
}

void MainWindow::clearStatusLine() {
    areas_.statusLineText->setText(QString());
}

QString MainWindow::proxySummaryText() const {
    return proxy_.proxySummary->text();
}

// ---- Volume and buffer -------------------------------------------------------------------------

void MainWindow::setRadioVolumePosition(int position) {
    volume_.radioVolumeSlider->setValue(position);
}

int MainWindow::radioVolumePosition() const {
    return volume_.radioVolumeSlider->value();
}

void MainWindow::showRadioVolume(int percent) {
    // The shadow label repeats the number so both always show the same percent.
    volume_.radioVolumeNumber->setText(QString::number(percent));
    volume_.radioVolumeNumberShadow->setText(QString::number(percent));
}

void MainWindow::setSystemVolumePosition(int position) {
    volume_.systemVolumeSlider->setValue(position);
}

void MainWindow::showSystemVolume(int percent) {
    volume_.systemVolumeNumber->setText(QString::number(percent));
    volume_.systemVolumeNumberShadow->setText(QString::number(percent));
}

void MainWindow::setSystemVolumeEnabled(bool on) {
    volume_.systemVolumeSlider->setEnabled(on);
    volume_.systemVolumeNumber->setEnabled(on);
    // The shadow label is hidden rather than disabled, while the slider and the number itself are
    // disabled.
    volume_.systemVolumeNumberShadow->setVisible(on);
}

bool MainWindow::isSystemVolumeHeld() const {
    return volume_.systemVolumeSlider->underMouse();
}

void MainWindow::showMuted(bool muted) {
    // volume_.muted is what muteButtonEvent reads to keep the hover and leave pictures off the
    // button while sound is muted. The item names the opposite action: "MUTE OFF" with image 7
    // while muted, "MUTE ON" with image 6 otherwise.
    volume_.muted = muted;
    actions_.toggleMuteAction->setText(muted ? QStringLiteral("MUTE OFF")
                                             : QStringLiteral("MUTE ON"));
    setMenuImage(actions_.toggleMuteAction, muted ? 7 : 6);
}

void MainWindow::toggleMuteBlink() {
    QLabel* b = volume_.muteButton;
    // Each call swaps between the normal picture and an empty pixmap, so repeated calls make the
    // button blink.
    b->setPixmap(b->pixmap().isNull() ? pictures_.muteNormalPicture : QPixmap());
}

void MainWindow::restoreMutePicture(bool onlyIfHidden) {
    // With onlyIfHidden the picture is restored only when the blink has left it empty; a shown
    // picture is kept as it is.
    if (onlyIfHidden && !volume_.muteButton->pixmap().isNull()) return;
    volume_.muteButton->setPixmap(pictures_.muteNormalPicture);
}

void MainWindow::setBufferPosition(int position) {
    stations_.bufferSlider->setValue(position);
}

int MainWindow::bufferPosition() const {
    return stations_.bufferSlider->value();
}

void MainWindow::setBufferHint(const QString& hint) {
    hints::setHint(stations_.bufferSlider, hint);
}

// ---- Commands --------------------------------------------------------------------------------

void MainWindow::showQuitOrStopCommand(bool stop) {
    // Stop mode shows "Выкл." with image 2 and Ctrl+Q; otherwise the item shows "Выход" with image
    // 3 and Ctrl+Alt+F4.
    QAction* a = actions_.quitOrStopAction;
    a->setText(stop ? QStringLiteral("Выкл.") : QStringLiteral("Выход"));
    setMenuImage(a, stop ? 2 : 3);
    a->setShortcut(stop ? QKeySequence(Qt::CTRL | Qt::Key_Q)
                        : QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F4));
}

void MainWindow::showHideOrShowCommand(bool windowShown) {
    actions_.hideOrShowAction->setText(windowShown ? QStringLiteral("Скрыть")
                                                   : QStringLiteral("Развернуть"));
    setMenuImage(actions_.hideOrShowAction, windowShown ? 4 : 5);
}

void MainWindow::showStartHiddenCommand(bool hidden) {
    actions_.startHiddenAction->setText(hidden ? QStringLiteral("Развернуть")
                                               : QStringLiteral("Свернуть"));
    setMenuImage(actions_.startHiddenAction, hidden ? 5 : 4);
}

void MainWindow::setCopyTitleEnabled(bool on) {
    actions_.copyTitleAction->setEnabled(on);
    setMenuImage(actions_.copyTitleAction, on ? 14 : 13);
}

void MainWindow::showEncoding(bool station, bool ansi) {
    // The flag chooses which of the two encoding items changes: image 1 when ansi is true, image 0
    // otherwise.
    setMenuImage(
        station ? actions_.switchStationEncodingAction : actions_.switchTitleEncodingAction,
        ansi ? 1 : 0);
}

void MainWindow::popupMainMenu(const QPoint& globalPos) {
    menus_.mainMenu->popup(globalPos);
}

// ---- The window ----------------------------------------------------------------------------

void MainWindow::bringToFrontUnfocused() {
    // Focus is taken from the child that held it, and the window itself gets focus after it is
    // raised and activated.
    if (QWidget* w = focusWidget()) w->clearFocus();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);  // the window itself, so the keys reach its handlers
}

void MainWindow::setClientHeight(int height) {
    // The width is fixed at 294 and the height is at least 1. The main panel is never shorter than
    // 267, so a height of 200 gives a 294x200 window over a 294x267 panel.
    const int client = qMax(1, height);
    setFixedSize(294, client);
    areas_.mainPanel->resize(294, qMax(client, 267));
}

int MainWindow::outerHeight() const {
    return frameGeometry().height();
}

void MainWindow::moveToScreenCentre() {
    // Centres the frame, not just the client area, on the primary screen. For example, a 1920x1080
    // screen and a 300x400 frame give move(810, 340). Without a primary screen the window stays
    // where it is.
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QSize screen = s->geometry().size();
    const QSize outer(frameGeometry().width(), outerHeight());
    move(screen.width() / 2 - outer.width() / 2, screen.height() / 2 - outer.height() / 2);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // A close request never closes the window: what happens instead is the application's.
    e->ignore();
    emit closeRequested();
}

void MainWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // No taskbar button: the window is reached through itself and its tray icon. Without a
    // tray the taskbar is the way back to a minimised window.
    platform::setSkipTaskbar(this, trayAvailable_);
}

void MainWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    // The signal fires only when the minimised flag itself changes; a change between normal and
    // maximised emits nothing.
    const bool was = static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized;
    if (was != isMinimized()) emit minimisedChanged(isMinimized());
}

void MainWindow::setTrayAvailable(bool available) {
    trayAvailable_ = available;
    // While the window is hidden only trayAvailable_ is stored, and showEvent applies it on the
    // next show.
    if (isVisible()) platform::setSkipTaskbar(this, available);
    hints::setHint(actions_.hideOrShowAction,
                   available
                       ? QStringLiteral("Скрыть радио в трей")
                       : QStringLiteral("Свернуть радио на панель задач (в системе нет трея)"));
    hints::setHint(actions_.startHiddenAction,
                   available ? QStringLiteral("Сворачивать радио в трей при автозагрузке")
                             : QStringLiteral("Сворачивать радио на панель задач при автозагрузке "
                                              "(в системе нет трея)"));
}

void MainWindow::minimiseToTaskbar() {
    // The taskbar button is brought back before minimising, since without a tray it is the only
    // way back. The next showEvent sets skipping again from trayAvailable_.
    platform::setSkipTaskbar(this, false);
    showMinimized();
}

void MainWindow::showRestored() {
    // Only the minimised bit is cleared, so a maximised or full-screen state survives the restore.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
}

// ---- Mouse behaviour ---------------------------------------------------------------------------

void MainWindow::watchControls() {
    for (int i = 0; i < 20; ++i) {
        QToolButton* b = stations_.buttons[static_cast<size_t>(i)];
        // Checkable so that isStationButtonDown and the hover code can read isChecked. The
        // stationIndex property is how eventFilter tells a station button from other watched
        // objects.
        b->setCheckable(true);
        b->setProperty("stationIndex", i);
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this, i] { emit stationButtonClicked(i); });
    }
    volume_.radioVolumeSlider->setMaximum(100);
    connect(volume_.radioVolumeSlider, &QSlider::valueChanged, this, &MainWindow::radioVolumeMoved);
    connect(volume_.systemVolumeSlider, &QSlider::valueChanged, this,
            &MainWindow::systemVolumeMoved);
    connect(stations_.bufferSlider, &QSlider::valueChanged, this, &MainWindow::bufferMoved);
    // Mouse tracking makes MouseMove arrive without a button held, which the hover pictures and
    // colours in muteButtonEvent and volumeNumberEvent rely on.
    for (QWidget* c :
         {static_cast<QWidget*>(volume_.muteButton),
          static_cast<QWidget*>(volume_.radioVolumeNumber),
          static_cast<QWidget*>(volume_.systemVolumeNumber),
          static_cast<QWidget*>(titles_.titleText), static_cast<QWidget*>(titles_.stationText)}) {
        c->setMouseTracking(true);
        c->installEventFilter(this);
    }
    // A QPlainTextEdit receives its mouse presses on its viewport, so the filter goes there and
    // eventFilter compares against the viewport.
    titles_.titleBox->viewport()->installEventFilter(this);
    // The sleep-timer labels answer the right button like the station label.
    for (QLabel* c : {titles_.titleViewSleepTime, titles_.spectrumViewSleepTime})
        c->installEventFilter(this);
    watchSleepTimerControls();

    // The favourite button gets the add-favourite icons, the main menu, and two callbacks: one
    // brings the window to the front unfocused, the other disables the copy command.
    titles::InstallFavouriteButtonBehaviour(
        titles_.favouriteButton,
        {pictures_.addFavouriteIcons, menus_.mainMenu, [this] { bringToFrontUnfocused(); },
         [this] { setCopyTitleEnabled(false); }});
    connect(titles_.favouriteButton, &QPushButton::clicked, this, &MainWindow::favouriteClicked);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The order of tests decides which handler gets an event: gadget controls first, then the
    // proxy check box and line edits, stations by their property, the mute label, the sleep-timer
    // controls, and the volume numbers. Only then come the title areas.
    if (gadgetEvent(watched, event)) return true;
    if (watched == proxy_.useProxyCheck ||
        (watched->parent() == areas_.proxyGroup && qobject_cast<QLineEdit*>(watched)))
        return proxyEvent(watched, event);
    const QVariant station = watched->property("stationIndex");
    if (station.isValid())
        return stationEvent(static_cast<QToolButton*>(watched), station.toInt(), event);
    if (watched == volume_.muteButton) return muteButtonEvent(event);
    if (watched == sleepTimer_.sleepTimerButton || watched == sleepTimer_.powerOffSwitch)
        return sleepTimerEvent(watched, event);
    if (watched == volume_.radioVolumeNumber || watched == volume_.systemVolumeNumber)
        return volumeNumberEvent(static_cast<QLabel*>(watched), event);

    // The right button on the title areas and the sleep-timer labels opens the main menu.
    const bool box = watched == titles_.titleBox->viewport();
    TitleArea area;
    if (watched == titles_.titleText)
        area = TitleArea::TitleText;
    else if (watched == titles_.stationText)
        area = TitleArea::StationText;
    else if (box)
        area = TitleArea::TitleBox;
    else if (watched == titles_.titleViewSleepTime || watched == titles_.spectrumViewSleepTime)
        area = TitleArea::SleepTime;
    else
        return QWidget::eventFilter(watched, event);
    // Only presses are handled on the title areas; every other event goes on to the control
    // unchanged.
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool right = mouse->button() == Qt::RightButton;
    // A left press on the title box is consumed so the box does not act on it; a left press on the
    // other title areas passes through.
    if (box && !right) return true;  // the left button is cancelled silently
    if (!right) return false;
    emit titleMenuRequested(area, mouse->globalPosition().toPoint());
    return true;
}

// The hover look of a station button; its hint is the one its caption came with.
bool MainWindow::stationEvent(QToolButton* b, int index, QEvent* event) {
    // A right press is consumed and reported; every other event returns false so the button still
    // handles its own clicks.
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton) return false;
        emit stationButtonRightClicked(index, mouse->globalPosition().toPoint());
        return true;
    }
    if (type == QEvent::Enter || type == QEvent::MouseMove) {
        // On a logo button, hovering shows the highlighted logo when there is no caption. A
        // checked button of either kind keeps its look on hover and on leave.
        if (isLogoButton(index)) {
            if (b->isChecked()) return false;
            if (b->text().isEmpty()) loadLogo(index, true);
            setColour(b, ActiveColour);
            return false;
        }
        if (!b->isChecked()) setColour(b, ActiveColour);
    } else if (type == QEvent::Leave) {
        if (b->isChecked()) return false;
        if (isLogoButton(index) && b->text().isEmpty()) loadLogo(index, false);
        setColour(b, normalColour());
    }
    return false;
}

bool MainWindow::muteButtonEvent(QEvent* event) {
    QLabel* b = volume_.muteButton;
    const QEvent::Type type = event->type();
    // Events that are not mouse events, such as Enter and Leave, give a null pointer here and so
    // left is false.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    const bool left = mouse && mouse->button() == Qt::LeftButton;
    // A press of any button disables the copy command and is consumed. Only the left button shifts
    // the label one pixel down and right and shows the pressed picture; the left release shifts it
    // back.
    if (type == QEvent::MouseButtonPress) {
        setCopyTitleEnabled(false);
        if (left) {
            b->move(b->pos() + QPoint(1, 1));
            b->setPixmap(pictures_.mutePressedPicture);
            emit muteButtonPressed();
        }
        return true;
    }
    if (type == QEvent::MouseButtonRelease && left) {
        b->move(b->pos() - QPoint(1, 1));
        b->setPixmap(pictures_.muteNormalPicture);
        emit muteButtonReleased();
        return true;
    }
    // The hover picture is set only while the label sits at x 6, and a press shifts it by one
    // pixel, so it is not set while the label is shifted.
    if ((type == QEvent::MouseMove || type == QEvent::Enter) && !volume_.muted && b->x() == 6)
        b->setPixmap(pictures_.muteHoverPicture);
    if (type == QEvent::Leave && !volume_.muted) b->setPixmap(pictures_.muteNormalPicture);
    return false;
}

bool MainWindow::volumeNumberEvent(QLabel* label, QEvent* event) {
    const QEvent::Type type = event->type();
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    const bool left = mouse && mouse->button() == Qt::LeftButton;
    // The hover state is read from the label's own text colour: it turns to the accent only from
    // the application's window-text colour, and back only from the accent.
    const QColor normal = QApplication::palette().color(QPalette::WindowText);
    const QColor now = label->palette().color(QPalette::WindowText);
    if ((type == QEvent::MouseMove || type == QEvent::Enter) && now == normal) {
        setTextColour(label, QPalette::WindowText, ActiveColour);
    } else if (type == QEvent::Leave && now == ActiveColour) {
        setTextColour(label, QPalette::WindowText, normal);
    } else if (type == QEvent::MouseButtonPress) {
        setCopyTitleEnabled(false);
        if (left) label->move(label->pos() + QPoint(1, 1));
        return true;
    } else if (type == QEvent::MouseButtonRelease && left) {
        label->move(label->pos() - QPoint(1, 1));
        // The label is moved back first; the click is reported only if the release point lies
        // inside the label, so pressing and then dragging off before release emits nothing.
        if (label->rect().contains(mouse->position().toPoint())) {
            if (label == volume_.radioVolumeNumber)
                emit radioVolumeNumberClicked();
            else
                emit systemVolumeNumberClicked();
        }
        return true;
    }
    return false;
}
