// The main window's form: every control at its place with its name, caption, hint and
// start state, area by area; the popup menus with all their items; the pictures.
// Positions are client co-ordinates of the parent (left, top, width, height).
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QToolButton>

#include "shell/click_to_position_slider.h"
#include "ui/display_texts.h"
#include "ui/hints.h"
#include "ui/main_window.h"
#include "ui/pictures.h"

using display::ActiveColour;
using display::SilenceText;
using hints::setHint;

namespace {

// Names and places a widget in one step and hands back the same pointer, so creation, naming and
// placing fit in one expression. The name goes through Latin-1, so object names here stay plain
// ASCII; the geometry is in the parent's client co-ordinates.
template <class W>
W* place(W* w, const char* name, int x, int y, int width, int height) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

// A width of -1 asks for auto-sizing from the text. The height of 13 suits a single line in the
// window's 11 px face.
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
    // The width is measured once, in the font the label has when it is made, and then fixed. A
    // font given to the window afterwards does not resize labels already placed.
    l->setGeometry(x, y, width, height);
    return l;
}

}  // namespace

// Fills pictures_ from the picture sources. The build methods that read pictures_ (the window
// icon, the logos of buttons 14 and 16, the power-off picture) must run after this one. Otherwise
// QList::value and the default QIcon leave them with empty pictures.
void MainWindow::buildPictures() {
    pictures_.trayAnimationFrames = pictures::trayFrames();
    pictures_.menuIcons = pictures::menuImages();
    pictures_.stationLogos = pictures::stationLogos();
    pictures_.addFavouriteIcons = pictures::favouriteGlyphs();
    pictures_.sleepTimerButtonIcons = pictures::sleepTimerGlyphs();
    pictures_.powerOffSwitchPictures = pictures::powerOffPictures();
    pictures_.idleTrayIcon = pictures::trayIcon();
    // The argument picks the look as assigned here: 0 normal, 1 pressed, 2 hover.
    pictures_.muteNormalPicture = pictures::muteButton(0);
    pictures_.mutePressedPicture = pictures::muteButton(1);
    pictures_.muteHoverPicture = pictures::muteButton(2);
}

// The window: fixed size, the layout's small face, outside the screen until placed.
void MainWindow::buildWindow() {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Tembrola"));
    // Fixed single border, only the system menu and the close button in the title bar.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The same 294 × 267 as the main panel placed in buildStationArea, so that panel fills the
    // whole client area.
    setFixedSize(294, 267);
    move(-300, -300);  // design position, outside the screen until the settings place it
    // Reads pictures_, so buildPictures must already have run.
    setWindowIcon(pictures_.idleTrayIcon);
    // The small 8-point sans-serif face of the layout (11 px); the first family present wins.
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                   QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
    // A pixel size rather than a point size keeps the text at 11 px whatever the screen's dots per
    // inch, matching the fixed pixel geometry of every control.
    f.setPixelSize(11);
    // If none of the listed families exists, the font matcher still falls back to some sans-serif
    // face.
    f.setStyleHint(QFont::SansSerif);
    setFont(f);
    // With the application palette, the window paints its background in the system's window colour
    // rather than leaving it unpainted.
    setAutoFillBackground(true);
    setPalette(QApplication::palette());  // the button-face colour of the system
}

// The full view's panel, and the station group: twenty buttons in four rows of five and
// the buffer slider.
void MainWindow::buildStationArea() {
    // Covers the full client area; the station, sleep-timer, view, volume and status areas are all
    // its children.
    areas_.mainPanel = place(new QFrame(this), "mainPanel", 0, 0, 294, 267);
    areas_.mainPanel->setFrameShape(QFrame::Panel);
    areas_.mainPanel->setFrameShadow(QFrame::Raised);
    areas_.mainPanel->setLineWidth(1);

    // Station group: twenty station buttons in four rows of five, and the buffer slider.
    areas_.stationGroup = place(new QGroupBox(QStringLiteral("  Радиостанции  "), areas_.mainPanel),
                                "stationGroup", 7, 2, 280, 105);
    // Index i is the button's place in reading order. Entries 14 and 16 are empty because those
    // buttons show a logo instead of a caption.
    static const char* const kCaptions[20] = {
        "NRJ",     "DFM",     "Маруся",  "SPDeep", "URLBox",   "МАРТ",   "Nostalgie",
        "Maximum", "Шансон",  "Русское", "Медляк", "DISCO",    "Наше",   "Record",
        "",        "Sputnik", "",        "AH FM",  "BS Radio", "ВестиFM"};
    for (int i = 0; i < 20; ++i) {
        auto* b = new QToolButton(areas_.stationGroup);
        const QByteArray name = "stationButton" + QByteArray::number(i);
        // Column is i % 5 and row is i / 5. For i = 7 that gives column 2, row 1, so x = 6 + 102 =
        // 108 and y = 15 + 21 = 36. The last column starts at 210 and ends at 261, just left of
        // the buffer slider at 262.
        place(b, name.constData(), 6 + 51 * (i % 5), 15 + 21 * (i / 5), 51, 21);
        b->setText(QString::fromUtf8(kCaptions[i]));
        // Checkable, so a click toggles the down state before clicked() is emitted.
        b->setCheckable(true);
        b->setAutoRaise(true);  // flat
        // No focus, so key presses stay with the window and no focus frame is drawn on a button.
        b->setFocusPolicy(Qt::NoFocus);
        // Dynamic properties: tag is the button's index, and group 1 sets the station buttons
        // apart from the sleep-timer button's group 2.
        b->setProperty("tag", i);
        b->setProperty("group", 1);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The station buttons show their hints only in the status line, never as tooltips.
        setHint(b, QString(), false);
        // Stored by index, so buttons[i] is the button named stationButton<i>.
        stations_.buttons[i] = b;
    }
    // Station buttons 14 and 16 show a logo while their caption is empty.
    for (int i : {14, 16}) {
        // A 47 × 17 logo leaves 2 px on each side of the 51 × 21 button.
        stations_.buttons[i]->setIconSize(QSize(47, 17));
        stations_.buttons[i]->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // Button 14 takes logo 0 and button 16 takes logo 2. QList::value gives an empty icon if
        // the list is shorter.
        stations_.buttons[i]->setIcon(pictures_.stationLogos.value(i == 14 ? 0 : 2));
    }
    // Stands right of the buttons' last column and spans nearly the group's full height.
    stations_.bufferSlider = place(new ClickToPositionSlider(Qt::Vertical, areas_.stationGroup),
                                   "bufferSlider", 262, 9, 15, 94);
    stations_.bufferSlider->setRange(-100, 0);
    // The values grow downwards: the top end (-100) is the biggest pre-buffer, so up means
    // more buffer.
    stations_.bufferSlider->setInvertedAppearance(true);
    // A page step of 0 makes any page-step action leave the value where it is.
    stations_.bufferSlider->setPageStep(0);
    // Starts midway in the -100..0 range.
    stations_.bufferSlider->setValue(-50);
    stations_.bufferSlider->setFocusPolicy(Qt::NoFocus);
    setHint(stations_.bufferSlider, QStringLiteral("Размер буфера радио"));
}

// The sleep timer: power-off picture, slider, switch.
void MainWindow::buildSleepTimerArea() {
    sleepTimer_.powerOffSwitch =
        place(new QLabel(areas_.mainPanel), "powerOffSwitch", 8, 111, 11, 11);
    // Picture 0 of the power-off set, drawn at the label's own 11 × 11 size.
    sleepTimer_.powerOffSwitch->setPixmap(pictures_.powerOffSwitchPictures.value(0).pixmap(11, 11));
    setHint(sleepTimer_.powerOffSwitch,
            QStringLiteral("Выключать ПК (доступна, когда таймер включен)"));
    // Runs from x 22 to 250; the sleep-timer switch starts right after it at 252.
    sleepTimer_.sleepTimerSlider =
        place(new ClickToPositionSlider(Qt::Horizontal, areas_.mainPanel), "sleepTimerSlider", 22,
              109, 228, 15);
    // Minutes: 420 is 7 hours, the top of the range the hint names.
    sleepTimer_.sleepTimerSlider->setRange(0, 420);
    sleepTimer_.sleepTimerSlider->setPageStep(0);
    sleepTimer_.sleepTimerSlider->setFocusPolicy(Qt::NoFocus);
    setHint(sleepTimer_.sleepTimerSlider,
            QStringLiteral("Настройка таймера сна от 1 мин. до 7 часов"));
    sleepTimer_.sleepTimerButton =
        place(new QToolButton(areas_.mainPanel), "sleepTimerButton", 252, 109, 34, 14);
    // Checkable, so a click toggles the switch before it is reported; sleepTimerSwitchClicked
    // carries the new state.
    sleepTimer_.sleepTimerButton->setCheckable(true);
    sleepTimer_.sleepTimerButton->setAutoRaise(true);
    sleepTimer_.sleepTimerButton->setFocusPolicy(Qt::NoFocus);
    sleepTimer_.sleepTimerButton->setProperty("group", 2);
    sleepTimer_.sleepTimerButton->setCursor(Qt::PointingHandCursor);
    // This method sets no icon on the switch, only the 30 × 12 room for one inside its 34 × 14
    // area.
    sleepTimer_.sleepTimerButton->setIconSize(QSize(30, 12));
    sleepTimer_.sleepTimerButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    setHint(sleepTimer_.sleepTimerButton, QStringLiteral("Включение/отключение таймера сна"));
}

// The title view (hidden at start): station and title in large lines.
void MainWindow::buildTitleView() {
    // Takes exactly the spectrum view's rectangle. The two groups overlap, and only one is meant
    // to be visible at a time.
    areas_.titleViewGroup =
        place(new QGroupBox(areas_.mainPanel), "titleViewGroup", 7, 124, 280, 101);
    areas_.titleViewGroup->setVisible(false);
    // Auto-sized here; fitSleepTimeLines later gives it its final width and font. It must already
    // exist when buildSpectrumView runs, because that method reads it.
    titles_.titleViewSleepTime = makeLabel(areas_.titleViewGroup, "titleViewSleepTime", 14, 0,
                                           QStringLiteral("Sleep Timer 0:00:00"));
    setHint(titles_.titleViewSleepTime,
            QStringLiteral("Индикация оставшегося времени таймера сна"));
    // Station and title lines share the group's inner width. They span y 16 to 96, each with room
    // for two wrapped lines of the 11 px face.
    titles_.stationText =
        makeLabel(areas_.titleViewGroup, "stationText", 16, 16, SilenceText, 248, 40);
    titles_.stationText->setAlignment(Qt::AlignCenter);
    titles_.stationText->setWordWrap(true);
    setHint(titles_.stationText, QStringLiteral("Название радиостанции"));
    titles_.titleText = makeLabel(areas_.titleViewGroup, "titleText", 16, 56, QString(), 248, 40);
    titles_.titleText->setAlignment(Qt::AlignCenter);
    titles_.titleText->setWordWrap(true);
    setHint(titles_.titleText, QStringLiteral("Исполнитель и название трека"));
}

// The spectrum view: the analyser's box, the two title lines and the favourites button.
void MainWindow::buildSpectrumView() {
    areas_.spectrumViewGroup =
        place(new QGroupBox(areas_.mainPanel), "spectrumViewGroup", 7, 124, 280, 101);
    // Left part of the group (x 5 to 176), disabled until setSpectrumEnabled. The analyser paints
    // into it from outside.
    titles_.spectrumBox =
        place(new QWidget(areas_.spectrumViewGroup), "spectrumBox", 5, 15, 171, 80);
    titles_.spectrumBox->setEnabled(false);
    setHint(titles_.spectrumBox, QStringLiteral("Анализатор спектра (Spectrum Analyser)"));
    // Right of the analyser box with a 4 px gap, filling the group's remaining 95 px.
    titles_.titleBox =
        place(new QPlainTextEdit(areas_.spectrumViewGroup), "titleBox", 180, 15, 95, 80);
    titles_.titleBox->setFrameShape(QFrame::NoFrame);
    // Read-only with no scroll bars and no focus, so it only displays text. The transparent
    // viewport and style sheet let the group's background show through.
    titles_.titleBox->setReadOnly(true);
    titles_.titleBox->setEnabled(false);
    titles_.titleBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    titles_.titleBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    titles_.titleBox->setFocusPolicy(Qt::NoFocus);
    titles_.titleBox->viewport()->setAutoFillBackground(false);
    titles_.titleBox->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    setHint(titles_.titleBox, QStringLiteral("Название исполнителя, трека и радиостанции"));
    // Sits in the group's caption row at y 0, disabled until setFavouriteEnabled.
    titles_.favouriteButton =
        place(new QPushButton(areas_.spectrumViewGroup), "favouriteButton", 118, 0, 18, 15);
    titles_.favouriteButton->setEnabled(false);
    titles_.favouriteButton->setFocusPolicy(Qt::NoFocus);
    titles_.favouriteButton->setFlat(true);
    titles_.favouriteButton->setIconSize(QSize(12, 12));
    setHint(titles_.favouriteButton, QStringLiteral("Добавить текущий трек в избранное"));
    titles_.spectrumViewSleepTime = makeLabel(areas_.spectrumViewGroup, "spectrumViewSleepTime", 14,
                                              0, QStringLiteral("Sleep Timer 0:00:00"));
    setHint(titles_.spectrumViewSleepTime,
            QStringLiteral("Индикация оставшегося времени таймера сна"));
    // Must come last, after both views' sleep-time labels exist and the spectrum group has its
    // style and font. It dereferences both labels and measures that group's caption.
    fitSleepTimeLines();
}

// The sleep-timer line stands at the start of the play-time caption, whose "[" follows 36
// blanks: where that is depends on the face the system gives. The line keeps its place and
// ends before the "[": it reaches up to it, and where the face is too wide for that room
// its letters stand a little closer together. Both views' lines look the same.
void MainWindow::fitSleepTimeLines() {
    // Measured to the ink of "[", not its advance box, so the gap is what the eye sees.
    constexpr int kGap = 2;  // pixels between the line's last digit and the "["
    QGroupBox* box = areas_.spectrumViewGroup;
    // The caption the group shows while the play time is zero. Its geometry matters only up to the
    // "[".
    const QString caption = display::PlayTimePrefix + display::PlayTimeZero + QStringLiteral("  ");
    // A style option set up as the group would paint its title, so the style reports where that
    // caption's label would sit.
    QStyleOptionGroupBox o;
    o.initFrom(box);
    o.text = caption;
    o.textAlignment = box->alignment();
    o.lineWidth = 1;
    o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // In the spectrum group's co-ordinates. The title view's group has the same rectangle, and
    // both labels are at x 14, so one position serves both lines.
    const QRect title =
        box->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, box);
    const QFontMetrics boxMetrics(box->font());
    // If the prefix had no "[", indexOf would give -1 and left(-1) the whole caption, putting the
    // bracket after the full caption.
    const int open = display::PlayTimePrefix.indexOf(QLatin1Char('['));
    // Caption start, plus the advance of everything before "[", plus the bracket glyph's left
    // bearing.
    const int bracketLeft = title.left() + boxMetrics.horizontalAdvance(caption.left(open)) +
                            boxMetrics.tightBoundingRect(QStringLiteral("[")).left();

    QLabel* const lines[] = {titles_.titleViewSleepTime, titles_.spectrumViewSleepTime};
    QFont font = lines[0]->font();
    // Any spacing the label already carries is cleared, so "natural" is the face's own width.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    // The widest text the timer shows: every digit the face's widest.
    QChar widestDigit = QLatin1Char('0');
    // Strict comparison: on a tie the earlier digit stays. The width is taken from the font whose
    // spacing was just cleared.
    for (char d = '1'; d <= '9'; ++d)
        if (QFontMetrics(font).horizontalAdvance(QLatin1Char(d)) >
            QFontMetrics(font).horizontalAdvance(widestDigit))
            widestDigit = QLatin1Char(d);
    // Every digit replaced by the widest one, 19 characters in all, so any time the timer shows
    // fits wherever this string fits.
    const QString widest = QStringLiteral("Sleep Timer %1:%1%1:%1%1").arg(widestDigit);
    const QMargins margins = lines[0]->contentsMargins();
    // Pixels from the label's text start to the gap before "[". For a bracket at 150, label x 14
    // and left margin 0, room is 150 − 2 − 14 − 0 = 134.
    const int room = bracketLeft - kGap - lines[0]->x() - margins.left();
    const int natural = QFontMetrics(font).horizontalAdvance(widest);
    if (natural > room) {
        // Spreads the shortfall over every character. With natural 140 and room 134, the spacing
        // is −6 / 19 ≈ −0.32 px per letter.
        qreal spacing = qreal(room - natural) / widest.size();
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        // Rounded advances may leave a pixel over.
        while (QFontMetrics(font).horizontalAdvance(widest) > room && spacing > -1.5) {
            // Steps of 0.05 px, stopping at −1.5 px even if the text still does not fit, so the
            // loop always ends.
            spacing -= 0.05;
            font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        }
    }
    for (QLabel* l : lines) {
        // The squeezed font is given to the label only when squeezing was needed. Otherwise the
        // label keeps its own font and spacing.
        if (natural > room) l->setFont(font);
        // Content width equals room in both views. This happens whether or not squeezing was
        // needed, so the label always reaches up to the gap.
        l->resize(room + margins.left() + margins.right(), l->height());
    }
}

// Volume: mute button, radio and computer sliders, their numbers and shadows.
void MainWindow::buildVolumeArea() {
    // A label, not a button: its pictures and mouse behaviour are handled through the window's own
    // event handling.
    volume_.muteButton = place(new QLabel(areas_.mainPanel), "muteButton", 6, 226, 9, 25);
    setHint(volume_.muteButton, QStringLiteral("Приглушить/восстановить звук"));
    // No range is set here, so until one is set it keeps QSlider's default of 0 to 99.
    volume_.radioVolumeSlider = place(new ClickToPositionSlider(Qt::Horizontal, areas_.mainPanel),
                                      "radioVolumeSlider", 16, 224, 252, 15);
    volume_.radioVolumeSlider->setFocusPolicy(Qt::NoFocus);
    setHint(volume_.radioVolumeSlider, QStringLiteral("Громкость радио"));
    volume_.systemVolumeSlider = place(new ClickToPositionSlider(Qt::Horizontal, areas_.mainPanel),
                                       "systemVolumeSlider", 16, 239, 252, 15);
    // Disabled until setSystemVolumeEnabled turns it on; its page step of 10 moves by ten units.
    volume_.systemVolumeSlider->setPageStep(10);
    volume_.systemVolumeSlider->setEnabled(false);
    volume_.systemVolumeSlider->setFocusPolicy(Qt::NoFocus);
    setHint(volume_.systemVolumeSlider, QStringLiteral("Громкость ПК"));
    // The shadows lie 1 px right and down, behind the numbers.
    volume_.radioVolumeNumberShadow =
        makeLabel(areas_.mainPanel, "radioVolumeNumberShadow", 268, 225, QStringLiteral("20"), 20);
    // The shadows are made before the numbers. Later siblings are drawn on top, so each number
    // covers its shadow except for the 1 px offset.
    volume_.systemVolumeNumberShadow =
        makeLabel(areas_.mainPanel, "systemVolumeNumberShadow", 268, 240, QStringLiteral("0"), 20);
    // Hidden at start, matching the disabled computer-volume number above it.
    volume_.systemVolumeNumberShadow->setVisible(false);
    for (QLabel* l : {volume_.radioVolumeNumberShadow, volume_.systemVolumeNumberShadow}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0xC8, 0xC8, 0xC8));  // scroll-bar grey
        l->setPalette(p);
    }
    volume_.radioVolumeNumber =
        makeLabel(areas_.mainPanel, "radioVolumeNumber", 267, 224, QStringLiteral("20"), 20);
    setHint(volume_.radioVolumeNumber, QStringLiteral("Нажатие увеличит громкость радио до 100%"));
    volume_.systemVolumeNumber =
        makeLabel(areas_.mainPanel, "systemVolumeNumber", 267, 239, QStringLiteral("0"), 20);
    // Disabled at start like its slider.
    volume_.systemVolumeNumber->setEnabled(false);
    setHint(volume_.systemVolumeNumber,
            QStringLiteral("Нажатие установит общую громкость ПК в 33%"));
    // Both numbers react to clicks (see the radio and computer volume number signals), so they
    // show a pointing hand.
    for (QLabel* l : {volume_.radioVolumeNumber, volume_.systemVolumeNumber})
        l->setCursor(Qt::PointingHandCursor);
}

// The status and hint line.
void MainWindow::buildStatusLine() {
    // The sunken frame runs from y 255 to 273; the parts past the 267 px panel are clipped by it.
    areas_.statusLine = place(new QFrame(areas_.mainPanel), "statusLine", 7, 255, 280, 18);
    areas_.statusLine->setFrameShape(QFrame::Panel);
    areas_.statusLine->setFrameShadow(QFrame::Sunken);
    areas_.statusLineText = place(new QLabel(areas_.statusLine), "statusLineText", 2, 0, 276, 12);
    areas_.statusLineText->setTextFormat(Qt::PlainText);  // hints and the status line, as they are
    // Left-aligned at build time; the show methods set the alignment each message needs.
    areas_.statusLineText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// The proxy panel over the top of the window (hidden at start).
void MainWindow::buildProxyPanel() {
    // A child of the window rather than of the main panel. It can lie over the station group while
    // leaving the sleep-timer row, which starts at y 109, uncovered.
    areas_.proxyPanel = place(new QFrame(this), "proxyPanel", 0, 0, 294, 109);
    areas_.proxyPanel->setFrameShape(QFrame::Panel);
    areas_.proxyPanel->setFrameShadow(QFrame::Raised);
    // Filling its background keeps the controls beneath from showing through.
    areas_.proxyPanel->setAutoFillBackground(true);
    areas_.proxyPanel->setVisible(false);
    areas_.proxyGroup =
        place(new QGroupBox(QStringLiteral("   Параметры Proxy   "), areas_.proxyPanel),
              "proxyGroup", 7, 2, 280, 105);
    proxy_.useProxyCheck = place(new QCheckBox(areas_.proxyGroup), "useProxyCheck", 10, 16, 15, 17);
    proxy_.useProxyCheck->setFocusPolicy(Qt::ClickFocus);  // no tab stop
    // The caption and the proxy summary share one place (28, 18). The summary is hidden at start,
    // and only one of the two is meant to show.
    proxy_.useProxyLabel = makeLabel(areas_.proxyGroup, "useProxyLabel", 28, 18,
                                     QStringLiteral("Использовать прокси-сервер"));
    proxy_.proxySummary = makeLabel(areas_.proxyGroup, "proxySummary", 28, 18, QString(), 213, 13);
    proxy_.proxySummary->setVisible(false);
    {
        QPalette p = proxy_.proxySummary->palette();
        // The summary text is drawn in the accent colour rather than the window text colour.
        p.setColor(QPalette::WindowText, ActiveColour);
        proxy_.proxySummary->setPalette(p);
    }
    setHint(proxy_.proxySummary, QStringLiteral("Нажмите правую кнопку мыши для копирования"));
    // A right click emits customContextMenuRequested instead of opening a default menu, so
    // proxySummaryMenu can be shown there.
    proxy_.proxySummary->setContextMenuPolicy(Qt::CustomContextMenu);
    proxy_.proxyAddressLabel =
        makeLabel(areas_.proxyGroup, "proxyAddressLabel", 10, 40, QStringLiteral("Адрес"));
    proxy_.proxyAddressEdit =
        place(new QLineEdit(areas_.proxyGroup), "proxyAddressEdit", 52, 37, 110, 19);
    // QLineEdit cuts typed or pasted text at the set length: 15 here, 5 for the port, 255 for the
    // password.
    proxy_.proxyAddressEdit->setMaxLength(15);
    proxy_.proxyPortEdit =
        place(new QLineEdit(areas_.proxyGroup), "proxyPortEdit", 166, 37, 44, 19);
    proxy_.proxyPortEdit->setMaxLength(5);
    proxy_.proxyPortLabel =
        makeLabel(areas_.proxyGroup, "proxyPortLabel", 214, 40, QStringLiteral("<<<<< Порт"));
    proxy_.proxyLoginLabel =
        makeLabel(areas_.proxyGroup, "proxyLoginLabel", 10, 62, QStringLiteral("Логин"));
    proxy_.proxyLoginEdit =
        place(new QLineEdit(areas_.proxyGroup), "proxyLoginEdit", 52, 59, 110, 19);
    proxy_.proxyPasswordLabel =
        makeLabel(areas_.proxyGroup, "proxyPasswordLabel", 10, 84, QStringLiteral("Пароль"));
    proxy_.proxyPasswordEdit =
        place(new QLineEdit(areas_.proxyGroup), "proxyPasswordEdit", 52, 81, 110, 19);
    proxy_.proxyPasswordEdit->setMaxLength(255);
    proxy_.proxyPasswordEdit->setEchoMode(QLineEdit::Password);
    // The loop order must follow the ProxyField enum. Address, port, login and password get tags
    // 1, 2, 3 and 4, which the field signals pass on.
    int tag = 1;
    for (QLineEdit* e : {proxy_.proxyAddressEdit, proxy_.proxyPortEdit, proxy_.proxyLoginEdit,
                         proxy_.proxyPasswordEdit})
        e->setProperty("tag", tag++);
    proxy_.saveProxyButton = place(new QPushButton(QStringLiteral("Сохранить"), areas_.proxyGroup),
                                   "saveProxyButton", 192, 58, 80, 21);
    // Disabled until setProxySaveEnabled allows saving.
    proxy_.saveProxyButton->setEnabled(false);
    proxy_.saveProxyButton->setDefault(true);
    proxy_.saveProxyButton->setAutoDefault(true);
    proxy_.cancelProxyButton = place(new QPushButton(QStringLiteral("Отмена"), areas_.proxyGroup),
                                     "cancelProxyButton", 192, 80, 80, 21);
    proxy_.cancelProxyButton->setProperty("cancel", true);  // Esc
}

// An item of a menu, with its name, caption, hint, shortcut text and picture.
QAction* MainWindow::addItem(QMenu* menu, const char* name, const QString& caption,
                             const QString& hint, const QKeySequence& keys, int image) {
    // Owned by the window, not by the menu.
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    // The shortcut texts are shown only; the window's key handlers do the work.
    a->setShortcut(keys);
    // Widget context confines the shortcut to the menu the action is added to, so the keys do not
    // fire the action while the window has focus.
    a->setShortcutContext(Qt::WidgetShortcut);
    // Lets the shortcut text show even when the menu is used as a context menu.
    a->setShortcutVisibleInContextMenu(true);
    setHint(a, hint);
    setMenuImage(a, image);
    // Items appear in the order of the addItem calls.
    menu->addAction(a);
    return a;
}

void MainWindow::addSeparator(QMenu* menu, const char* name) {
    // Separators get names too, so every menu entry can be found by its object name.
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

// A submenu named menuName; its item in the parent menu is named menuName + "Action".
QMenu* MainWindow::addSubmenu(QMenu* parent, const char* menuName, const QString& caption,
                              const QString& hint, const QKeySequence& keys) {
    // Owned by the window; the menu's own name is menuName.
    auto* m = new QMenu(caption, this);
    m->setObjectName(QString::fromLatin1(menuName));
    m->setToolTipsVisible(true);
    QAction* a = m->menuAction();
    // For "historyMenu" the item becomes "historyMenuAction".
    a->setObjectName(QString::fromLatin1(menuName) + QStringLiteral("Action"));
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WidgetShortcut);
    setHint(a, hint);
    // Adding the submenu's own action places the submenu at this point in the parent's item order.
    parent->addAction(a);
    return m;
}

// The main menu of the window, its title bar and the tray icon, with its submenus.
void MainWindow::buildMainMenu() {
    // One menu object serves the window, the title bar and the tray.
    menus_.mainMenu = new QMenu(this);
    menus_.mainMenu->setObjectName(QStringLiteral("mainMenu"));
    menus_.mainMenu->setToolTipsVisible(true);
    actions_.copyTitleAction =
        addItem(menus_.mainMenu, "copyTitleAction", QStringLiteral("Копировать"),
                QStringLiteral("Копировать название трека в буфер обмена"));
    // Disabled until setCopyTitleEnabled turns it on.
    actions_.copyTitleAction->setEnabled(false);
    addSeparator(menus_.mainMenu, "copySeparator");
    actions_.toggleMuteAction =
        addItem(menus_.mainMenu, "toggleMuteAction", QStringLiteral("MUTE ON"),
                QStringLiteral("Приглушить/восстановить звук (Alt+M глобальная)"),
                QKeySequence(Qt::CTRL | Qt::Key_M));
    menus_.encodingMenu =
        addSubmenu(menus_.mainMenu, "encodingMenu", QStringLiteral("Кодировка"), QString());
    // Each submenu's item is also kept in Actions, so its hint and state can be reached like any
    // other command.
    actions_.encodingMenuAction = menus_.encodingMenu->menuAction();
    actions_.switchTitleEncodingAction = addItem(
        menus_.encodingMenu, "switchTitleEncodingAction", QStringLiteral("Трек"),
        QStringLiteral("Сменить кодировку названия трека"), QKeySequence(Qt::CTRL | Qt::Key_T));
    actions_.switchStationEncodingAction = addItem(
        menus_.encodingMenu, "switchStationEncodingAction", QStringLiteral("Станция"),
        QStringLiteral("Сменить кодировку названия станции"), QKeySequence(Qt::CTRL | Qt::Key_S));
    // The submenu item and its "open history" item both show Ctrl+J.
    menus_.historyMenu = addSubmenu(menus_.mainMenu, "historyMenu", QStringLiteral("История"),
                                    QString(), QKeySequence(Qt::CTRL | Qt::Key_J));
    actions_.historyMenuAction = menus_.historyMenu->menuAction();
    actions_.openHistoryAction =
        addItem(menus_.historyMenu, "openHistoryAction", QStringLiteral("Открыть историю"),
                QString(), QKeySequence(Qt::CTRL | Qt::Key_J));
    actions_.keepHistoryAction = addItem(menus_.historyMenu, "keepHistoryAction",
                                         QStringLiteral("Сохранять историю"), QString());
    // Checkable: the tick shows whether history is kept.
    actions_.keepHistoryAction->setCheckable(true);
    addSeparator(menus_.historyMenu, "exclusionsSeparator");
    actions_.editHistoryExclusionsAction =
        addItem(menus_.historyMenu, "editHistoryExclusionsAction", QStringLiteral("Исключения"),
                QStringLiteral("Слова/фразы, не сохраняющиеся в истории"),
                QKeySequence(Qt::CTRL | Qt::Key_G));
    actions_.openFavouritesAction =
        addItem(menus_.mainMenu, "openFavouritesAction", QStringLiteral("Избранное"),
                QStringLiteral("Понравившиеся треки"), QKeySequence(Qt::CTRL | Qt::Key_F));
    // Same caption as the history exclusions item but a different menu and object name; the name
    // tells them apart.
    actions_.editSilentWordsAction =
        addItem(menus_.mainMenu, "editSilentWordsAction", QStringLiteral("Исключения"),
                QStringLiteral("Слова/фразы для автоприглушения звука"),
                QKeySequence(Qt::CTRL | Qt::Key_R));
    addSeparator(menus_.mainMenu, "windowSeparator");
    menus_.viewMenu = addSubmenu(menus_.mainMenu, "viewMenu", QStringLiteral("Вид"));
    actions_.viewMenuAction = menus_.viewMenu->menuAction();
    actions_.toggleCompactViewAction =
        addItem(menus_.viewMenu, "toggleCompactViewAction", QStringLiteral("Вид"),
                QStringLiteral("Компактный вид радио (двойной клик по заголовку)"),
                QKeySequence(Qt::CTRL | Qt::Key_D));
    actions_.toggleAlwaysOnTopAction =
        addItem(menus_.viewMenu, "toggleAlwaysOnTopAction", QStringLiteral("Поверх всех окон "),
                QStringLiteral("Расположить радио поверх других программ"));
    actions_.centreWindowAction =
        addItem(menus_.viewMenu, "centreWindowAction", QStringLiteral("В центр экрана"),
                QStringLiteral("Поместить радио в центре главного экрана"));
    addSeparator(menus_.viewMenu, "hideSeparator");
    // The caption and hint are starting texts; showHideOrShowCommand and setTrayAvailable change
    // them.
    actions_.hideOrShowAction =
        addItem(menus_.viewMenu, "hideOrShowAction", QStringLiteral("Скрыть"),
                QStringLiteral("Скрыть радио в трей"), QKeySequence(Qt::CTRL | Qt::Key_H));
    actions_.openProxySettingsAction =
        addItem(menus_.mainMenu, "openProxySettingsAction", QStringLiteral("Прокси"),
                QStringLiteral("Настройка Proxy сервера"), QKeySequence(Qt::CTRL | Qt::Key_P), 15);
    menus_.autostartMenu =
        addSubmenu(menus_.mainMenu, "autostartMenu", QStringLiteral("Автозагрузка"));
    actions_.autostartMenuAction = menus_.autostartMenu->menuAction();
    actions_.toggleAutostartAction =
        addItem(menus_.autostartMenu, "toggleAutostartAction", QStringLiteral("Включить"),
                QStringLiteral("Включение загрузки радио вместе с ПК"), {}, 24);
    actions_.startHiddenAction =
        addItem(menus_.autostartMenu, "startHiddenAction", QStringLiteral("Свернуть"),
                QStringLiteral("Сворачивать радио в трей при автозагрузке"));
    actions_.playAtStartupAction =
        addItem(menus_.autostartMenu, "playAtStartupAction", QStringLiteral("Станция выкл."),
                QStringLiteral("При автозагрузке радиостанция не включится"), {}, 16);
    actions_.playAtStartupAction->setCheckable(true);
    addSeparator(menus_.autostartMenu, "powerOffSeparator");
    actions_.powerOffAtTimerEndAction =
        addItem(menus_.autostartMenu, "powerOffAtTimerEndAction", QStringLiteral("Выключать ПК"),
                QStringLiteral("Выключать ПК (доступна, когда таймер включен)"));
    actions_.powerOffAtTimerEndAction->setCheckable(true);
    // Disabled until the sleep timer runs, as its hint says.
    actions_.powerOffAtTimerEndAction->setEnabled(false);
    menus_.miscMenu = addSubmenu(menus_.mainMenu, "miscMenu", QStringLiteral("Разное"));
    actions_.miscMenuAction = menus_.miscMenu->menuAction();
    menus_.spectrumQualityMenu = addSubmenu(menus_.miscMenu, "spectrumQualityMenu",
                                            QStringLiteral("Качество Spectrum Analyser"));
    actions_.spectrumQualityMenuAction = menus_.spectrumQualityMenu->menuAction();
    // Exclusive, so checking one quality item unchecks the other three.
    auto* fftGroup = new QActionGroup(this);
    fftGroup->setObjectName(QStringLiteral("spectrumQualityGroup"));
    fftGroup->setExclusive(true);
    // Parallel to qualityActions: index q gives both the caption and the Actions field it fills,
    // from high (0) to low (3).
    const char* const kQuality[4] = {"Высокое", "Нормальное", "Среднее", "Низкое"};
    const std::array<std::pair<QAction**, const char*>, 4> qualityActions{
        {{&actions_.setSpectrumQualityHighAction, "setSpectrumQualityHighAction"},
         {&actions_.setSpectrumQualityNormalAction, "setSpectrumQualityNormalAction"},
         {&actions_.setSpectrumQualityMediumAction, "setSpectrumQualityMediumAction"},
         {&actions_.setSpectrumQualityLowAction, "setSpectrumQualityLowAction"}}};
    for (int q = 0; q < 4; ++q) {
        // Each new action is written into its Actions field through the stored pointer.
        QAction* a = addItem(menus_.spectrumQualityMenu, qualityActions[size_t(q)].second,
                             QString::fromUtf8(kQuality[q]), QString());
        *qualityActions[size_t(q)].first = a;
        a->setCheckable(true);
        // A dynamic property marking the item as one of a group of mutually exclusive choices.
        a->setProperty("radioGroup", 1);
        fftGroup->addAction(a);
    }
    // Only one item can stay checked, because the group is exclusive.
    actions_.setSpectrumQualityNormalAction->setChecked(
        true);  // settings.fft 1 until the settings are read
    actions_.restartOnSignalLossAction =
        addItem(menus_.miscMenu, "restartOnSignalLossAction",
                QStringLiteral("Перезапуск при потере сигнала"), QString());
    actions_.restartOnSignalLossAction->setCheckable(true);
    actions_.notifyNewSongAction =
        addItem(menus_.miscMenu, "notifyNewSongAction", QStringLiteral("Уведомлять о новой песне"),
                QStringLiteral("Показывать название новой песни во всплывающем уведомлении"));
    actions_.notifyNewSongAction->setCheckable(true);
    menus_.aboutMenu = addSubmenu(menus_.mainMenu, "aboutMenu", QStringLiteral("О программе"));
    actions_.aboutMenuAction = menus_.aboutMenu->menuAction();
    actions_.openManualAction =
        addItem(menus_.aboutMenu, "openManualAction", QStringLiteral("Руководство"), QString(),
                QKeySequence(Qt::Key_F1));
    addSeparator(menus_.aboutMenu, "manualSeparator");
    // Its hint, the home page's address, comes with the address.
    actions_.openHomePageAction = addItem(menus_.aboutMenu, "openHomePageAction",
                                          QStringLiteral("Домашняя страница"), QString());
    // Disabled until the home page's address arrives.
    actions_.openHomePageAction->setEnabled(false);
    actions_.downloadUpdateAction = addItem(menus_.aboutMenu, "downloadUpdateAction",
                                            QStringLiteral("Скачать обновление"), QString());
    actions_.downloadUpdateAction->setEnabled(false);
    addSeparator(menus_.mainMenu, "exitSeparator");
    // The starting caption; showQuitOrStopCommand switches it between quitting and stopping.
    actions_.quitOrStopAction =
        addItem(menus_.mainMenu, "quitOrStopAction", QStringLiteral("Выход"), QString(),
                QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F4));
}

// The context menus of the URLBox button, the proxy text and the other station buttons.
void MainWindow::buildContextMenus() {
    // archiveButtonMenu: context menu of the URLBox button.
    menus_.archiveButtonMenu = new QMenu(this);
    menus_.archiveButtonMenu->setObjectName(QStringLiteral("archiveButtonMenu"));
    menus_.archiveButtonMenu->setToolTipsVisible(true);
    // The URLBox menu starts with a separator ahead of its only item.
    addSeparator(menus_.archiveButtonMenu, "archiveEditSeparator");
    actions_.editArchiveAction =
        addItem(menus_.archiveButtonMenu, "editArchiveAction", QStringLiteral("Редактировать"),
                QStringLiteral("Редактировать архив радиостанций в URLBox"));

    // proxySummaryMenu: context menu of the proxy text.
    menus_.proxySummaryMenu = new QMenu(this);
    menus_.proxySummaryMenu->setObjectName(QStringLiteral("proxySummaryMenu"));
    menus_.proxySummaryMenu->setToolTipsVisible(true);
    actions_.copyProxySettingsAction =
        addItem(menus_.proxySummaryMenu, "copyProxySettingsAction", QStringLiteral("Копировать"),
                QStringLiteral("Копировать настройки Proxy в буфер обмена"), {}, 14);

    // stationButtonMenu: context menu of the station buttons other than URLBox.
    menus_.stationButtonMenu = new QMenu(this);
    menus_.stationButtonMenu->setObjectName(QStringLiteral("stationButtonMenu"));
    menus_.stationButtonMenu->setToolTipsVisible(true);
    actions_.chooseStartupStationAction = addItem(
        menus_.stationButtonMenu, "chooseStartupStationAction",
        QStringLiteral("Включать автоматически"), QStringLiteral("Включать при запуске кнопку"));
    // Checkable: the tick shows whether the button whose menu is open starts at launch.
    actions_.chooseStartupStationAction->setCheckable(true);
    addSeparator(menus_.stationButtonMenu, "startupStationSeparator");
    actions_.editStationButtonAction = addItem(
        menus_.stationButtonMenu, "editStationButtonAction", QStringLiteral("Редактировать кнопку"),
        QStringLiteral("Изменить станцию на кнопке"), {}, 10);
    actions_.reloadStationButtonsAction = addItem(
        menus_.stationButtonMenu, "reloadStationButtonsAction", QStringLiteral("Обновить кнопки"),
        QStringLiteral("Обновить станцию на кнопке после изменения"), QKeySequence(Qt::Key_F5));
    actions_.restoreStationButtonAction =
        addItem(menus_.stationButtonMenu, "restoreStationButtonAction",
                QStringLiteral("Восстановить кнопку"),
                QStringLiteral("Восстановить станцию на кнопке по умолчанию"));
    addSeparator(menus_.stationButtonMenu, "buttonSetSeparator");
    // The button-set commands sit under their own separator, apart from the single-button commands
    // above.
    actions_.saveButtonSetAction =
        addItem(menus_.stationButtonMenu, "saveButtonSetAction", QStringLiteral("Сохранить набор"),
                QStringLiteral("Сохранить набор кнопок радиостанций"));
    actions_.loadButtonSetAction =
        addItem(menus_.stationButtonMenu, "loadButtonSetAction", QStringLiteral("Загрузить набор"),
                QStringLiteral("Загрузить набор кнопок радиостанций"));
    actions_.restoreDefaultButtonSetAction =
        addItem(menus_.stationButtonMenu, "restoreDefaultButtonSetAction",
                QStringLiteral("Восстановить набор"),
                QStringLiteral("Восстановить набор кнопок радиостанций"));
}
