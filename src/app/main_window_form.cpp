// The main window's form: every control at its place with its name, caption, hint and
// start state; the popup menus with all their items; the timers; the tray icon.
// Positions are client co-ordinates of the parent (left, top, width, height).
#include <QActionGroup>
#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QTextDocument>

#include "app/form_pictures.h"
#include "app/main_window.h"

namespace {

// Sets the Latin-1 object name and the geometry in the parent's client co-ordinates, and returns
// the same pointer with its own type W. Callers can therefore keep using the concrete class, such
// as ClickToPositionSlider or QToolButton, without a cast. The parent has to be given to the
// widget's constructor, because place() never sets it.
template <class W>
W* place(W* w, const char* name, int x, int y, int width, int height) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

// A width of -1 asks for a label sized to its text, and the height defaults to one 13-pixel row.
// For example, a text 100 px wide gets 102 px, and an empty text gets the floor of 8 px, since 0 +
// 2 is below 8. The size is worked out once, from the text given here; a later setText() does not
// resize the label.
QLabel* makeLabel(QWidget* parent, const char* name, int x, int y, const QString& text,
                  int width = -1, int height = 13) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    // Labels show station names, titles and texts of files as they are: markup in them is
    // never interpreted (it could make the window load files or change what is shown).
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    // An auto-sized label takes the width of its text.
    if (width < 0) width = qMax(8, l->fontMetrics().horizontalAdvance(text) + 2);
    // Wrapped two-line labels such as stationText and titleText pass a height of 40; every other
    // label keeps the default single row.
    l->setGeometry(x, y, width, height);
    return l;
}

// All four hidden lists share one size of 185 by 89, and every caller passes x = 300, which lies
// past the right edge of their 280-pixel-wide parents. setVisible(false) keeps them from painting
// or taking input, while their text can still be read and written through the widget.
QPlainTextEdit* makeHiddenList(QWidget* parent, const char* name, int x) {
    // Hidden multi-line text lists (history, favourites, word lists): outside the visible
    // area, no word wrap.
    auto* m = place(new QPlainTextEdit(parent), name, x, 0, 185, 89);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setVisible(false);
    return m;
}

}  // namespace

// Reads the dynamic "hint" property that setHint() stores. A null object, or one that never got a
// hint, yields an empty string, because an unset property converts to an empty QString.
QString MainWindow::hintOf(const QObject* o) {
    return o ? o->property("hint").toString() : QString();
}

// The text is tested with Qt's rich-text heuristic. A text such as "<b>x</b>" would be taken as
// markup, so it is escaped and wrapped with its spaces and line breaks kept, and it then shows
// with the angle brackets visible. Plain text goes back unchanged.
QString MainWindow::plainToolTip(const QString& text) {
    // Tool tips take a text that looks like markup for rich text; such a text is turned
    // into rich text that shows it literally.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

// Stores the hint in three places: the "hint" property read by hintOf(), the status tip, and,
// unless toolTip is false, the tool tip. With toolTip false the tool tip is left as it was, which
// is how the station buttons get status-line hints only. An empty hint with toolTip true clears
// the tool tip.
void MainWindow::setHint(QWidget* w, const QString& hint, bool toolTip) {
    w->setProperty("hint", hint);
    w->setStatusTip(hint);
    if (toolTip) w->setToolTip(plainToolTip(hint));
}

// For actions, an empty hint makes the tool tip fall back to the caption the action has at this
// moment. Because the tool tip is then set explicitly, renaming the action later (for example
// quitOrStopAction's caption) keeps the old tool tip until setHint() is called again.
void MainWindow::setHint(QAction* a, const QString& hint) {
    a->setProperty("hint", hint);
    a->setStatusTip(hint);
    a->setToolTip(plainToolTip(hint.isEmpty() ? a->text() : hint));
}

// Does nothing for a null action or an index outside menuIcons. The item() helper's default image
// of -1 relies on this to leave most menu items without an icon.
void MainWindow::setMenuImage(QAction* action, int index) {
    if (action && index >= 0 && index < menuIcons.size()) action->setIcon(menuIcons.at(index));
}

// Must run before anything that reads the picture lists. buildForm() calls it first, because the
// window icon, the button logos, the power-off picture and the tray icon all come from these
// members. The arguments 0, 1 and 2 of muteButton() give the normal, pressed and hover looks, in
// that order.
void MainWindow::buildPictures() {
    trayAnimationFrames = pictures::trayFrames();
    menuIcons = pictures::menuImages();
    stationLogos = pictures::stationLogos();
    addFavouriteIcons = pictures::favouriteGlyphs();
    sleepTimerButtonIcons = pictures::sleepTimerGlyphs();
    powerOffSwitchPictures = pictures::powerOffPictures();
    idleTrayIcon = pictures::trayIcon();
    muteNormalPicture = pictures::muteButton(0);
    mutePressedPicture = pictures::muteButton(1);
    muteHoverPicture = pictures::muteButton(2);
}

// Creates the whole form in a fixed order: pictures, window, main panel, proxy panel, menus,
// timers, tray icon. No signal is connected here. At the end, the title view, the proxy panel and
// the hidden lists are invisible, the spectrum view is visible, and every timer is stopped.
void MainWindow::buildForm() {
    buildPictures();

    // ---- The window ----------------------------------------------------------------------
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(ProductName);
    // Fixed single border, only the system menu and the close button in the title bar.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The fixed size matches mainPanel, which fills the whole client area with the same 294 by
    // 267.
    setFixedSize(294, 267);
    move(-300, -300);  // design position, outside the screen until the settings place it
    setWindowIcon(idleTrayIcon);
    // The small 8-point sans-serif face of the layout (11 px); the first family present wins.
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                   QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
    // A pixel size rather than a point size keeps the text at 11 px whatever the screen's DPI, so
    // it matches the fixed pixel co-ordinates used throughout the form.
    f.setPixelSize(11);
    f.setStyleHint(QFont::SansSerif);
    setFont(f);
    setAutoFillBackground(true);
    setPalette(QApplication::palette());  // the button-face colour of the system

    // ---- mainPanel: everything of the normal view -------------------------------------------
    mainPanel = place(new QFrame(this), "mainPanel", 0, 0, 294, 267);
    mainPanel->setFrameShape(QFrame::Panel);
    mainPanel->setFrameShadow(QFrame::Raised);
    mainPanel->setLineWidth(1);

    // Station group: twenty station buttons in four rows of five, and the buffer slider.
    stationGroup = place(new QGroupBox(QStringLiteral("  Радиостанции  "), mainPanel),
                         "stationGroup", 7, 2, 280, 105);
    // The index in this table is the button number. The empty entries at 14 and 16 belong to the
    // two buttons that show a logo instead of a caption. The texts are UTF-8 and are decoded with
    // fromUtf8.
    static const char* const kCaptions[20] = {
        "NRJ",     "DFM",     "Маруся",  "SPDeep", "URLBox",   "МАРТ",   "Nostalgie",
        "Maximum", "Шансон",  "Русское", "Медляк", "DISCO",    "Наше",   "Record",
        "",        "Sputnik", "",        "AH FM",  "BS Radio", "ВестиFM"};
    for (int i = 0; i < 20; ++i) {
        auto* b = new QToolButton(stationGroup);
        const QByteArray name = "stationButton" + QByteArray::number(i);
        // Column i % 5 and row i / 5 on a 51 by 21 grid. For example, button 7 is at column 2, row
        // 1, so x = 6 + 102 = 108 and y = 15 + 21 = 36. The last column ends at 6 + 204 + 51 =
        // 261, one pixel before the buffer slider at 262. The last row ends at 99, inside the
        // group's height of 105.
        place(b, name.constData(), 6 + 51 * (i % 5), 15 + 21 * (i / 5), 51, 21);
        b->setText(QString::fromUtf8(kCaptions[i]));
        b->setCheckable(true);
        b->setAutoRaise(true);  // flat
        b->setFocusPolicy(Qt::NoFocus);
        // "tag" holds the button's index from 0 to 19. "group" 1 marks station buttons;
        // sleepTimerButton carries group 2.
        b->setProperty("tag", i);
        b->setProperty("group", 1);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The station buttons show their hints only in the status line, never as tooltips.
        setHint(b, QString(), false);
        stationButtons[i] = b;
    }
    // Station buttons 14 and 16 show a logo while their caption is empty.
    for (int i : {14, 16}) {
        stationButtons[i]->setIconSize(QSize(47, 17));
        stationButtons[i]->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // value() returns an empty icon when the list is shorter than expected, so a missing
        // picture leaves the button blank instead of failing. Button 14 takes picture 0 and button
        // 16 takes picture 2.
        stationButtons[i]->setIcon(stationLogos.value(i == 14 ? 0 : 2));
    }
    bufferSlider = place(new ClickToPositionSlider(Qt::Vertical, stationGroup), "bufferSlider", 262,
                         9, 15, 94);
    // The range -100 to 0 starts in the middle at -50. A page step of 0 makes page-wise changes
    // move nothing, and NoFocus keeps keyboard steps away as well.
    bufferSlider->setRange(-100, 0);
    // The values grow downwards: the top end (-100) is the biggest pre-buffer, so up means
    // more buffer.
    bufferSlider->setInvertedAppearance(true);
    bufferSlider->setPageStep(0);
    bufferSlider->setValue(-50);
    bufferSlider->setFocusPolicy(Qt::NoFocus);
    setHint(bufferSlider, QStringLiteral("Размер буфера радио"));

    // Sleep timer: power-off picture, slider, switch.
    powerOffSwitch = place(new QLabel(mainPanel), "powerOffSwitch", 8, 111, 11, 11);
    // value(0) with pixmap(11, 11) yields an empty pixmap if the list has no first picture.
    powerOffSwitch->setPixmap(powerOffSwitchPictures.value(0).pixmap(11, 11));
    setHint(powerOffSwitch, QStringLiteral("Выключать ПК (доступна, когда таймер включен)"));
    sleepTimerSlider = place(new ClickToPositionSlider(Qt::Horizontal, mainPanel),
                             "sleepTimerSlider", 22, 109, 228, 15);
    // 420 steps reach the seven-hour top end named in the hint at one minute per step.
    sleepTimerSlider->setRange(0, 420);
    sleepTimerSlider->setPageStep(0);
    sleepTimerSlider->setFocusPolicy(Qt::NoFocus);
    setHint(sleepTimerSlider, QStringLiteral("Настройка таймера сна от 1 мин. до 7 часов"));
    sleepTimerButton = place(new QToolButton(mainPanel), "sleepTimerButton", 252, 109, 34, 14);
    sleepTimerButton->setCheckable(true);
    sleepTimerButton->setAutoRaise(true);
    sleepTimerButton->setFocusPolicy(Qt::NoFocus);
    sleepTimerButton->setProperty("group", 2);
    sleepTimerButton->setCursor(Qt::PointingHandCursor);
    sleepTimerButton->setIconSize(QSize(30, 12));
    sleepTimerButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    setHint(sleepTimerButton, QStringLiteral("Включение/отключение таймера сна"));

    // Title view (hidden at start).
    titleViewGroup = place(new QGroupBox(mainPanel), "titleViewGroup", 7, 124, 280, 101);
    titleViewGroup->setVisible(false);
    // The sleep-time label sits on the group's top edge at y = 0 and is auto-sized to its text of
    // zeros.
    titleViewSleepTime = makeLabel(titleViewGroup, "titleViewSleepTime", 14, 0,
                                   QStringLiteral("Sleep Timer 0:00:00"));
    setHint(titleViewSleepTime, QStringLiteral("Индикация оставшегося времени таймера сна"));
    // The station line starts with the silence text. Its 40-pixel height together with word wrap
    // leaves room for a long name to wrap.
    stationText = makeLabel(titleViewGroup, "stationText", 16, 16, SilenceText, 248, 40);
    stationText->setAlignment(Qt::AlignCenter);
    stationText->setWordWrap(true);
    setHint(stationText, QStringLiteral("Название радиостанции"));
    titleText = makeLabel(titleViewGroup, "titleText", 16, 56, QString(), 248, 40);
    titleText->setAlignment(Qt::AlignCenter);
    titleText->setWordWrap(true);
    setHint(titleText, QStringLiteral("Исполнитель и название трека"));

    // Spectrum view.
    spectrumViewGroup = place(new QGroupBox(mainPanel), "spectrumViewGroup", 7, 124, 280, 101);
    // The analyser's area starts disabled; its 171 by 80 box takes the left part of the group.
    spectrumBox = place(new QWidget(spectrumViewGroup), "spectrumBox", 5, 15, 171, 80);
    spectrumBox->setEnabled(false);
    setHint(spectrumBox, QStringLiteral("Анализатор спектра (Spectrum Analyser)"));
    // Read-only, disabled, without scroll bars and with a transparent viewport and style sheet.
    // The group's background shows through, and text longer than the 80-pixel height is cut off
    // rather than scrolled.
    titleBox = place(new QPlainTextEdit(spectrumViewGroup), "titleBox", 180, 15, 95, 80);
    titleBox->setFrameShape(QFrame::NoFrame);
    titleBox->setReadOnly(true);
    titleBox->setEnabled(false);
    titleBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    titleBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    titleBox->setFocusPolicy(Qt::NoFocus);
    titleBox->viewport()->setAutoFillBackground(false);
    titleBox->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    setHint(titleBox, QStringLiteral("Название исполнителя, трека и радиостанции"));
    // Sits on the group's top edge at x = 118, next to the caption. It starts disabled and flat,
    // and no icon is set here.
    favouriteButton = place(new QPushButton(spectrumViewGroup), "favouriteButton", 118, 0, 18, 15);
    favouriteButton->setEnabled(false);
    favouriteButton->setFocusPolicy(Qt::NoFocus);
    favouriteButton->setFlat(true);
    favouriteButton->setIconSize(QSize(12, 12));
    setHint(favouriteButton, QStringLiteral("Добавить текущий трек в избранное"));
    spectrumViewSleepTime = makeLabel(spectrumViewGroup, "spectrumViewSleepTime", 14, 0,
                                      QStringLiteral("Sleep Timer 0:00:00"));
    setHint(spectrumViewSleepTime, QStringLiteral("Индикация оставшегося времени таймера сна"));
    // All three lists lie at x = 300, outside spectrumViewGroup's 280-pixel width, and are also
    // hidden.
    historyList = makeHiddenList(spectrumViewGroup, "historyList", 300);  // listening history
    historyExclusionsList =
        makeHiddenList(spectrumViewGroup, "historyExclusionsList", 300);  // history exclusions
    silentWordsList = makeHiddenList(spectrumViewGroup, "silentWordsList", 300);  // silent words
    favouritesList =
        makeHiddenList(mainPanel, "favouritesList", 300);  // favourites, only to build Best.txt

    // Volume: mute button, radio and computer sliders, their numbers and shadows.
    muteButton = place(new QLabel(mainPanel), "muteButton", 6, 226, 9, 25);
    setHint(muteButton, QStringLiteral("Приглушить/восстановить звук"));
    radioVolumeSlider = place(new ClickToPositionSlider(Qt::Horizontal, mainPanel),
                              "radioVolumeSlider", 16, 224, 252, 15);
    radioVolumeSlider->setFocusPolicy(Qt::NoFocus);
    setHint(radioVolumeSlider, QStringLiteral("Громкость радио"));
    systemVolumeSlider = place(new ClickToPositionSlider(Qt::Horizontal, mainPanel),
                               "systemVolumeSlider", 16, 239, 252, 15);
    // The computer-volume slider, its number and the number's shadow all start disabled or hidden.
    systemVolumeSlider->setPageStep(10);
    systemVolumeSlider->setEnabled(false);
    systemVolumeSlider->setFocusPolicy(Qt::NoFocus);
    setHint(systemVolumeSlider, QStringLiteral("Громкость ПК"));
    // The shadows lie 1 px right and down, behind the numbers.
    radioVolumeNumberShadow =
        makeLabel(mainPanel, "radioVolumeNumberShadow", 268, 225, QStringLiteral("20"), 20);
    systemVolumeNumberShadow =
        makeLabel(mainPanel, "systemVolumeNumberShadow", 268, 240, QStringLiteral("0"), 20);
    systemVolumeNumberShadow->setVisible(false);
    for (QLabel* l : {radioVolumeNumberShadow, systemVolumeNumberShadow}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0xC8, 0xC8, 0xC8));  // scroll-bar grey
        l->setPalette(p);
    }
    radioVolumeNumber =
        makeLabel(mainPanel, "radioVolumeNumber", 267, 224, QStringLiteral("20"), 20);
    setHint(radioVolumeNumber, QStringLiteral("Нажатие увеличит громкость радио до 100%"));
    systemVolumeNumber =
        makeLabel(mainPanel, "systemVolumeNumber", 267, 239, QStringLiteral("0"), 20);
    systemVolumeNumber->setEnabled(false);
    setHint(systemVolumeNumber, QStringLiteral("Нажатие установит общую громкость ПК в 33%"));
    for (QLabel* l : {radioVolumeNumber, systemVolumeNumber}) l->setCursor(Qt::PointingHandCursor);

    // Status and hint line.
    statusLine = place(new QFrame(mainPanel), "statusLine", 7, 255, 280, 18);
    statusLine->setFrameShape(QFrame::Panel);
    statusLine->setFrameShadow(QFrame::Sunken);
    // The text label fills the sunken frame except for a 2-pixel left margin.
    statusLineText = place(new QLabel(statusLine), "statusLineText", 2, 0, 276, 12);
    statusLineText->setTextFormat(Qt::PlainText);  // hints and the status line, as they are
    statusLineText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // ---- proxyPanel: the proxy panel over the top of the window (hidden at start) -------------
    proxyPanel = place(new QFrame(this), "proxyPanel", 0, 0, 294, 109);
    proxyPanel->setFrameShape(QFrame::Panel);
    proxyPanel->setFrameShadow(QFrame::Raised);
    proxyPanel->setAutoFillBackground(true);
    proxyPanel->setVisible(false);
    proxyGroup = place(new QGroupBox(QStringLiteral("   Параметры Proxy   "), proxyPanel),
                       "proxyGroup", 7, 2, 280, 105);
    // The check box's label and proxySummary share one spot at 28, 18. The summary starts hidden,
    // so the label shows at start.
    useProxyCheck = place(new QCheckBox(proxyGroup), "useProxyCheck", 10, 16, 15, 17);
    useProxyCheck->setFocusPolicy(Qt::ClickFocus);  // no tab stop
    useProxyLabel = makeLabel(proxyGroup, "useProxyLabel", 28, 18,
                              QStringLiteral("Использовать прокси-сервер"));
    proxySummary = makeLabel(proxyGroup, "proxySummary", 28, 18, QString(), 213, 13);
    proxySummary->setVisible(false);
    {
        QPalette p = proxySummary->palette();
        p.setColor(QPalette::WindowText, ActiveColour);
        proxySummary->setPalette(p);
    }
    setHint(proxySummary, QStringLiteral("Нажмите правую кнопку мыши для копирования"));
    // With a custom policy, a right click emits customContextMenuRequested instead of showing a
    // default menu. Nothing is connected to it here.
    proxySummary->setContextMenuPolicy(Qt::CustomContextMenu);
    proxyAddressLabel = makeLabel(proxyGroup, "proxyAddressLabel", 10, 40, QStringLiteral("Адрес"));
    proxyAddressEdit = place(new QLineEdit(proxyGroup), "proxyAddressEdit", 52, 37, 110, 19);
    // Fifteen characters fit a dotted IPv4 address such as 255.255.255.255. The port's five
    // characters fit 65535.
    proxyAddressEdit->setMaxLength(15);
    proxyPortEdit = place(new QLineEdit(proxyGroup), "proxyPortEdit", 166, 37, 44, 19);
    proxyPortEdit->setMaxLength(5);
    proxyPortLabel = makeLabel(proxyGroup, "proxyPortLabel", 214, 40, QStringLiteral("<<<<< Порт"));
    proxyLoginLabel = makeLabel(proxyGroup, "proxyLoginLabel", 10, 62, QStringLiteral("Логин"));
    proxyLoginEdit = place(new QLineEdit(proxyGroup), "proxyLoginEdit", 52, 59, 110, 19);
    proxyPasswordLabel =
        makeLabel(proxyGroup, "proxyPasswordLabel", 10, 84, QStringLiteral("Пароль"));
    proxyPasswordEdit = place(new QLineEdit(proxyGroup), "proxyPasswordEdit", 52, 81, 110, 19);
    proxyPasswordEdit->setMaxLength(255);
    proxyPasswordEdit->setEchoMode(QLineEdit::Password);
    // Gives the four edits the tags 1 to 4 in the order address, port, login, password.
    int tag = 1;
    for (QLineEdit* e : {proxyAddressEdit, proxyPortEdit, proxyLoginEdit, proxyPasswordEdit})
        e->setProperty("tag", tag++);
    saveProxyButton = place(new QPushButton(QStringLiteral("Сохранить"), proxyGroup),
                            "saveProxyButton", 192, 58, 80, 21);
    saveProxyButton->setEnabled(false);
    saveProxyButton->setDefault(true);
    saveProxyButton->setAutoDefault(true);
    cancelProxyButton = place(new QPushButton(QStringLiteral("Отмена"), proxyGroup),
                              "cancelProxyButton", 192, 80, 80, 21);
    cancelProxyButton->setProperty("cancel", true);  // Esc

    // ---- Menus -----------------------------------------------------------------------------
    auto item = [this](QMenu* menu, const char* name, const QString& caption,
                       const QString& hint = {}, const QKeySequence& keys = {}, int image = -1) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        // The shortcut texts are shown only; the window's key handlers do the work.
        a->setShortcut(keys);
        // A widget shortcut fires only while a widget the action is added to has focus, so these
        // keys do not act window-wide.
        a->setShortcutContext(Qt::WidgetShortcut);
        // Shortcut texts in menus are hidden by default on some platforms; this forces them to
        // show.
        a->setShortcutVisibleInContextMenu(true);
        setHint(a, hint);
        setMenuImage(a, image);
        menu->addAction(a);
        return a;
    };
    // Returns the separator under its own name so it can be found and hidden like any other
    // action.
    auto separator = [](QMenu* menu, const char* name) {
        QAction* a = menu->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // A submenu named menuName; its item in the parent menu is named menuName + "Action".
    auto submenu = [this](QMenu* parent, const char* menuName, const QString& caption,
                          const QString& hint = {}, const QKeySequence& keys = {}) {
        auto* m = new QMenu(caption, this);
        m->setObjectName(QString::fromLatin1(menuName));
        m->setToolTipsVisible(true);
        QAction* a = m->menuAction();
        a->setObjectName(QString::fromLatin1(menuName) + QStringLiteral("Action"));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        setHint(a, hint);
        parent->addAction(a);
        return m;
    };

    // mainMenu: the main menu (window, title bar and tray icon).
    mainMenu = new QMenu(this);
    mainMenu->setObjectName(QStringLiteral("mainMenu"));
    mainMenu->setToolTipsVisible(true);
    copyTitleAction = item(mainMenu, "copyTitleAction", QStringLiteral("Копировать"),
                           QStringLiteral("Копировать название трека в буфер обмена"));
    copyTitleAction->setEnabled(false);
    copySeparator = separator(mainMenu, "copySeparator");
    toggleMuteAction = item(mainMenu, "toggleMuteAction", QStringLiteral("MUTE ON"),
                            QStringLiteral("Приглушить/восстановить звук (Alt+M глобальная)"),
                            QKeySequence(Qt::CTRL | Qt::Key_M));
    encodingMenu = submenu(mainMenu, "encodingMenu", QStringLiteral("Кодировка"), QString());
    // This is the same action that submenu() already named "encodingMenuAction".
    encodingMenuAction = encodingMenu->menuAction();
    switchTitleEncodingAction = item(
        encodingMenu, "switchTitleEncodingAction", QStringLiteral("Трек"),
        QStringLiteral("Сменить кодировку названия трека"), QKeySequence(Qt::CTRL | Qt::Key_T));
    switchStationEncodingAction = item(
        encodingMenu, "switchStationEncodingAction", QStringLiteral("Станция"),
        QStringLiteral("Сменить кодировку названия станции"), QKeySequence(Qt::CTRL | Qt::Key_S));
    historyMenu = submenu(mainMenu, "historyMenu", QStringLiteral("История"), QString(),
                          QKeySequence(Qt::CTRL | Qt::Key_J));
    historyMenuAction = historyMenu->menuAction();
    openHistoryAction = item(historyMenu, "openHistoryAction", QStringLiteral("Открыть историю"),
                             QString(), QKeySequence(Qt::CTRL | Qt::Key_J));
    keepHistoryAction =
        item(historyMenu, "keepHistoryAction", QStringLiteral("Сохранять историю"), QString());
    keepHistoryAction->setCheckable(true);
    exclusionsSeparator = separator(historyMenu, "exclusionsSeparator");
    editHistoryExclusionsAction =
        item(historyMenu, "editHistoryExclusionsAction", QStringLiteral("Исключения"),
             QStringLiteral("Слова/фразы, не сохраняющиеся в истории"),
             QKeySequence(Qt::CTRL | Qt::Key_G));
    openFavouritesAction =
        item(mainMenu, "openFavouritesAction", QStringLiteral("Избранное"),
             QStringLiteral("Понравившиеся треки"), QKeySequence(Qt::CTRL | Qt::Key_F));
    // Its caption is the same as editHistoryExclusionsAction's; the object name and the hint tell
    // the two apart.
    editSilentWordsAction = item(mainMenu, "editSilentWordsAction", QStringLiteral("Исключения"),
                                 QStringLiteral("Слова/фразы для автоприглушения звука"),
                                 QKeySequence(Qt::CTRL | Qt::Key_R));
    windowSeparator = separator(mainMenu, "windowSeparator");
    viewMenu = submenu(mainMenu, "viewMenu", QStringLiteral("Вид"));
    viewMenuAction = viewMenu->menuAction();
    toggleCompactViewAction =
        item(viewMenu, "toggleCompactViewAction", QStringLiteral("Вид"),
             QStringLiteral("Компактный вид радио (двойной клик по заголовку)"),
             QKeySequence(Qt::CTRL | Qt::Key_D));
    toggleAlwaysOnTopAction =
        item(viewMenu, "toggleAlwaysOnTopAction", QStringLiteral("Поверх всех окон "),
             QStringLiteral("Расположить радио поверх других программ"));
    centreWindowAction = item(viewMenu, "centreWindowAction", QStringLiteral("В центр экрана"),
                              QStringLiteral("Поместить радио в центре главного экрана"));
    hideSeparator = separator(viewMenu, "hideSeparator");
    hideOrShowAction =
        item(viewMenu, "hideOrShowAction", QStringLiteral("Скрыть"),
             QStringLiteral("Скрыть радио в трей"), QKeySequence(Qt::CTRL | Qt::Key_H));
    openProxySettingsAction =
        item(mainMenu, "openProxySettingsAction", QStringLiteral("Прокси"),
             QStringLiteral("Настройка Proxy сервера"), QKeySequence(Qt::CTRL | Qt::Key_P), 15);
    autostartMenu = submenu(mainMenu, "autostartMenu", QStringLiteral("Автозагрузка"));
    autostartMenuAction = autostartMenu->menuAction();
    toggleAutostartAction = item(autostartMenu, "toggleAutostartAction", QStringLiteral("Включить"),
                                 QStringLiteral("Включение загрузки радио вместе с ПК"), {}, 24);
    startHiddenAction = item(autostartMenu, "startHiddenAction", QStringLiteral("Свернуть"),
                             QStringLiteral("Сворачивать радио в трей при автозагрузке"));
    playAtStartupAction =
        item(autostartMenu, "playAtStartupAction", QStringLiteral("Станция выкл."),
             QStringLiteral("При автозагрузке радиостанция не включится"), {}, 16);
    playAtStartupAction->setCheckable(true);
    powerOffSeparator = separator(autostartMenu, "powerOffSeparator");
    powerOffAtTimerEndAction =
        item(autostartMenu, "powerOffAtTimerEndAction", QStringLiteral("Выключать ПК"),
             QStringLiteral("Выключать ПК (доступна, когда таймер включен)"));
    // Checkable but disabled at start, matching the power-off picture's hint that it is available
    // only while the timer is on.
    powerOffAtTimerEndAction->setCheckable(true);
    powerOffAtTimerEndAction->setEnabled(false);
    miscMenu = submenu(mainMenu, "miscMenu", QStringLiteral("Разное"));
    miscMenuAction = miscMenu->menuAction();
    spectrumQualityMenu =
        submenu(miscMenu, "spectrumQualityMenu", QStringLiteral("Качество Spectrum Analyser"));
    spectrumQualityMenuAction = spectrumQualityMenu->menuAction();
    // The exclusive group unchecks the other quality items whenever one is checked.
    auto* fftGroup = new QActionGroup(this);
    fftGroup->setObjectName(QStringLiteral("spectrumQualityGroup"));
    fftGroup->setExclusive(true);
    const char* const kQuality[4] = {"Высокое", "Нормальное", "Среднее", "Низкое"};
    // Each pair holds the address of the member to fill and its object name, so one loop can
    // create, store and group all four actions. Index q runs from 0, high, to 3, low.
    const std::array<std::pair<QAction**, const char*>, 4> qualityActions{
        {{&setSpectrumQualityHighAction, "setSpectrumQualityHighAction"},
         {&setSpectrumQualityNormalAction, "setSpectrumQualityNormalAction"},
         {&setSpectrumQualityMediumAction, "setSpectrumQualityMediumAction"},
         {&setSpectrumQualityLowAction, "setSpectrumQualityLowAction"}}};
    for (int q = 0; q < 4; ++q) {
        QAction* a = item(spectrumQualityMenu, qualityActions[size_t(q)].second,
                          QString::fromUtf8(kQuality[q]), QString());
        *qualityActions[size_t(q)].first = a;
        a->setCheckable(true);
        a->setProperty("radioGroup", 1);
        fftGroup->addAction(a);
    }
    setSpectrumQualityNormalAction->setChecked(true);  // Settings.fft 1 until the settings are read
    restartOnSignalLossAction = item(miscMenu, "restartOnSignalLossAction",
                                     QStringLiteral("Перезапуск при потере сигнала"), QString());
    restartOnSignalLossAction->setCheckable(true);
    aboutMenu = submenu(mainMenu, "aboutMenu", QStringLiteral("О программе"));
    aboutMenuAction = aboutMenu->menuAction();
    openManualAction = item(aboutMenu, "openManualAction", QStringLiteral("Руководство"), QString(),
                            QKeySequence(Qt::Key_F1));
    manualSeparator = separator(aboutMenu, "manualSeparator");
    openHomePageAction = item(aboutMenu, "openHomePageAction", QStringLiteral("Домашняя страница"),
                              QStringLiteral("https://tembrola.example.org/summ/#wavedeck"));
    downloadUpdateAction =
        item(aboutMenu, "downloadUpdateAction", QStringLiteral("Скачать обновление"), QString());
    downloadUpdateAction->setEnabled(false);
    exitSeparator = separator(mainMenu, "exitSeparator");
    // The caption starts in its exit form, matching quitOrStopCommand_'s start value of Exit.
    quitOrStopAction = item(mainMenu, "quitOrStopAction", QStringLiteral("Выход"), QString(),
                            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F4));

    // archiveButtonMenu: context menu of the URLBox button.
    archiveButtonMenu = new QMenu(this);
    archiveButtonMenu->setObjectName(QStringLiteral("archiveButtonMenu"));
    archiveButtonMenu->setToolTipsVisible(true);
    archiveEditSeparator = separator(archiveButtonMenu, "archiveEditSeparator");
    editArchiveAction =
        item(archiveButtonMenu, "editArchiveAction", QStringLiteral("Редактировать"),
             QStringLiteral("Редактировать архив радиостанций в URLBox"));

    // proxySummaryMenu: context menu of the proxy text.
    proxySummaryMenu = new QMenu(this);
    proxySummaryMenu->setObjectName(QStringLiteral("proxySummaryMenu"));
    proxySummaryMenu->setToolTipsVisible(true);
    copyProxySettingsAction =
        item(proxySummaryMenu, "copyProxySettingsAction", QStringLiteral("Копировать"),
             QStringLiteral("Копировать настройки Proxy в буфер обмена"), {}, 14);

    // stationButtonMenu: context menu of the station buttons other than URLBox.
    stationButtonMenu = new QMenu(this);
    stationButtonMenu->setObjectName(QStringLiteral("stationButtonMenu"));
    stationButtonMenu->setToolTipsVisible(true);
    chooseStartupStationAction = item(stationButtonMenu, "chooseStartupStationAction",
                                      QStringLiteral("Включать автоматически"),
                                      QStringLiteral("Включать при запуске кнопку"));
    chooseStartupStationAction->setCheckable(true);
    startupStationSeparator = separator(stationButtonMenu, "startupStationSeparator");
    editStationButtonAction =
        item(stationButtonMenu, "editStationButtonAction", QStringLiteral("Редактировать кнопку"),
             QStringLiteral("Изменить станцию на кнопке"), {}, 10);
    reloadStationButtonsAction = item(
        stationButtonMenu, "reloadStationButtonsAction", QStringLiteral("Обновить кнопки"),
        QStringLiteral("Обновить станцию на кнопке после изменения"), QKeySequence(Qt::Key_F5));
    restoreStationButtonAction =
        item(stationButtonMenu, "restoreStationButtonAction", QStringLiteral("Восстановить кнопку"),
             QStringLiteral("Восстановить станцию на кнопке по умолчанию"));
    buttonSetSeparator = separator(stationButtonMenu, "buttonSetSeparator");
    saveButtonSetAction =
        item(stationButtonMenu, "saveButtonSetAction", QStringLiteral("Сохранить набор"),
             QStringLiteral("Сохранить набор кнопок радиостанций"));
    loadButtonSetAction =
        item(stationButtonMenu, "loadButtonSetAction", QStringLiteral("Загрузить набор"),
             QStringLiteral("Загрузить набор кнопок радиостанций"));
    restoreDefaultButtonSetAction = item(stationButtonMenu, "restoreDefaultButtonSetAction",
                                         QStringLiteral("Восстановить набор"),
                                         QStringLiteral("Восстановить набор кнопок радиостанций"));

    // ---- Timers: all stopped at start --------------------------------------------------------
    struct TimerPlace {
        QTimer** timer;
        const char* name;
        int interval;
    };
    // No timer is single-shot, so each repeats until it is stopped. For example, spectrumFrame at
    // 17 ms gives about 59 ticks a second (1000 / 17), and fadeStep at 25 ms gives 40.
    const std::array<TimerPlace, 9> timers{{{&systemVolumePoll, "systemVolumePoll", 50},
                                            {&muteBlink, "muteBlink", 500},
                                            {&fadeStep, "fadeStep", 25},
                                            {&spectrumFrame, "spectrumFrame", 17},
                                            {&noteCaptionShuffle, "noteCaptionShuffle", 500},
                                            {&playTimeTick, "playTimeTick", 100},
                                            {&outputReleaseDelay, "outputReleaseDelay", 3000},
                                            {&sleepCountdown, "sleepCountdown", 1000},
                                            {&bitrateCheck, "bitrateCheck", 1000}}};
    // The loop variable is named place and hides the place() helper inside this loop's body.
    for (const TimerPlace& place : timers) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(place.name));
        t->setInterval(place.interval);
        // The analyser's frames want an even pace; the other timers may be coarse.
        t->setTimerType(place.timer == &spectrumFrame ? Qt::PreciseTimer : Qt::CoarseTimer);
        *place.timer = t;
    }

    // ---- Tray icon: always there, with the main menu ---------------------------------------
    trayIcon = new QSystemTrayIcon(idleTrayIcon, this);
    trayIcon->setObjectName(QStringLiteral("trayIcon"));
    trayIcon->setContextMenu(mainMenu);
    trayIcon->setToolTip(ProductName);
    // A dynamic property stored on the tray object for other code to read; nothing in this file
    // reads it.
    trayIcon->setProperty("animateInterval", 125);  // frames of trayAnimationFrames while playing
}
