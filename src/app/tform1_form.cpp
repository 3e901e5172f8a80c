// The main window's form: every control at its place with its name, caption, hint and
// start state; the popup menus with all their items; the timers; the tray icon.
// Positions are client co-ordinates of the parent (left, top, width, height).
#include <QActionGroup>
#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QTextDocument>

#include "app/form_pictures.h"
#include "app/tform1.h"

namespace {

// Names and places a widget in one call and hands back the same pointer with its own type, so a
// line like `Panel1 = place(new QFrame(this), ...)` keeps the concrete class. The object name is
// set from a Latin-1 C string. The widget keeps the parent it was constructed with, because place
// never reparents.
template <class W>
W* place(W* w, const char* name, int x, int y, int width, int height) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

// Creates a label owned by the parent. A width of -1 means the label sizes itself to its text, and
// the height defaults to 13 px, the line height of the layout's 11 px font.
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
    l->setGeometry(x, y, width, height);
    return l;
}

QPlainTextEdit* makeHiddenList(QWidget* parent, const char* name, int x) {
    // Hidden multi-line text lists (history, favourites, word lists): outside the visible
    // area, no word wrap.
    auto* m = place(new QPlainTextEdit(parent), name, x, 0, 185, 89);
    // Without wrapping, each stored entry stays one line of the document, however long it is.
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setVisible(false);
    return m;
}

}  // namespace

// Reads back the dynamic "hint" property that setHint stores. A null object, or one that was never
// given a hint, yields an empty string.
QString TForm1::hintOf(const QObject* o) {
    return o ? o->property("hint").toString() : QString();
}

// Text that Qt does not take for rich text is returned unchanged. A tool tip already shows such
// text literally.
QString TForm1::plainToolTip(const QString& text) {
    // Tool tips take a text that looks like markup for rich text; such a text is turned
    // into rich text that shows it literally.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

// Stores the hint in three places: the "hint" property for hintOf, the status tip, and
// (optionally) the tool tip. With toolTip false, any existing tool tip is left as it was rather
// than cleared.
void TForm1::setHint(QWidget* w, const QString& hint, bool toolTip) {
    w->setProperty("hint", hint);
    w->setStatusTip(hint);
    if (toolTip) w->setToolTip(plainToolTip(hint));
}

// For actions the tool tip falls back to the caption when the hint is empty. The menus built below
// set setToolTipsVisible, so they show the caption rather than an empty tip.
void TForm1::setHint(QAction* a, const QString& hint) {
    a->setProperty("hint", hint);
    a->setStatusTip(hint);
    a->setToolTip(plainToolTip(hint.isEmpty() ? a->text() : hint));
}

// Does nothing on a null action, a negative index (the -1 default of the item lambda means "no
// picture") or an index past the list. This also covers calls made before buildPictures has filled
// ImageList2.
void TForm1::setMenuImage(QAction* action, int index) {
    if (action && index >= 0 && index < ImageList2.size()) action->setIcon(ImageList2.at(index));
}

// Fills every image list and picture. It must run before any control or menu item takes a picture,
// which is why buildForm calls it first. The later lookups use value(), so a short list gives an
// empty icon instead of failing.
void TForm1::buildPictures() {
    ImageList1 = pictures::trayFrames();
    ImageList2 = pictures::menuImages();
    ImageList3 = pictures::stationLogos();
    ImageList4 = pictures::favouriteGlyphs();
    ImageList5 = pictures::sleepTimerGlyphs();
    ImageList6 = pictures::powerOffPictures();
    Image1Icon = pictures::trayIcon();
    Image3Picture = pictures::muteButton(0);
    Image4Picture = pictures::muteButton(1);
    Image5Picture = pictures::muteButton(2);
}

// Builds in a fixed order: pictures, the window, Panel1 and its contents, Panel2, the menus, the
// timers, then the tray icon. The tray icon needs PopupMenu1 to exist. N[1] and N[2] must be
// filled here before the constructor connects them.
void TForm1::buildForm() {
    buildPictures();

    // ---- The window ----------------------------------------------------------------------
    setObjectName(QStringLiteral("Form1"));
    // Shows only the default ProductName. Creation step 2 replaces it with the name and version
    // read at run time.
    setWindowTitle(ProductName);
    // Fixed single border, only the system menu and the close button in the title bar.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Same size as Panel1, which fills the whole client area.
    setFixedSize(294, 267);
    move(-300, -300);  // design position, outside the screen until the settings place it
    setWindowIcon(Image1Icon);
    // The small 8-point sans-serif face of the layout (11 px); the first family present wins.
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                   QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(11);
    f.setStyleHint(QFont::SansSerif);
    setFont(f);
    setAutoFillBackground(true);
    // An explicit copy of the application palette. Together with autoFillBackground it makes the
    // window paint its own background.
    setPalette(QApplication::palette());  // the button-face colour of the system

    // ---- Panel1: everything of the normal view -------------------------------------------
    Panel1 = place(new QFrame(this), "Panel1", 0, 0, 294, 267);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setLineWidth(1);

    // Station group: twenty station buttons in four rows of five, and the buffer slider.
    GroupBox1 = place(new QGroupBox(QStringLiteral("  Радиостанции  "), Panel1), "GroupBox1", 7, 2,
                      280, 105);
    // Indexed by station button number. The empty captions at 14 and 16 are the two buttons that
    // show a logo instead of text.
    static const char* const kCaptions[20] = {
        "NRJ",     "DFM",     "Маруся",  "SPDeep", "URLBox",   "МАРТ",   "Nostalgie",
        "Maximum", "Шансон",  "Русское", "Медляк", "DISCO",    "Наше",   "Record",
        "",        "Sputnik", "",        "AH FM",  "BS Radio", "ВестиFM"};
    for (int i = 0; i < 20; ++i) {
        auto* b = new QToolButton(GroupBox1);
        const QByteArray name = "SpeedButton" + QByteArray::number(i);
        // Five columns of 51 px and rows of 21 px. For example, i = 7 gives column 2 and row 1, so
        // x = 6 + 102 = 108 and y = 15 + 21 = 36. The last column ends at 261, just left of
        // TrackBar4 at 262.
        place(b, name.constData(), 6 + 51 * (i % 5), 15 + 21 * (i / 5), 51, 21);
        b->setText(QString::fromUtf8(kCaptions[i]));
        b->setCheckable(true);
        b->setAutoRaise(true);  // flat
        b->setFocusPolicy(Qt::NoFocus);
        // The "tag" property carries the button's index 0..19. "group" 1 sets the station buttons
        // apart from SpeedButton21, which has group 2.
        b->setProperty("tag", i);
        b->setProperty("group", 1);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The station buttons show their hints only in the status line, never as tooltips.
        setHint(b, QString(), false);
        SpeedButtons[i] = b;
    }
    // Station buttons 14 and 16 show a logo while their caption is empty.
    for (int i : {14, 16}) {
        // A 47 x 17 icon fits inside the 51 x 21 button with 2 px to spare on each side. Button 14
        // takes logo 0 and button 16 takes logo 2 of ImageList3.
        SpeedButtons[i]->setIconSize(QSize(47, 17));
        SpeedButtons[i]->setToolButtonStyle(Qt::ToolButtonIconOnly);
        SpeedButtons[i]->setIcon(ImageList3.value(i == 14 ? 0 : 2));
    }
    TrackBar4 = place(new tTrackBar(Qt::Vertical, GroupBox1), "TrackBar4", 262, 9, 15, 94);
    // The slider starts at -50, the middle of its range. A page step of 0 means a click on the
    // groove does not move the value by a page.
    TrackBar4->setRange(-100, 0);
    // The values grow downwards: the top end (-100) is the biggest pre-buffer, so up means
    // more buffer.
    TrackBar4->setInvertedAppearance(true);
    TrackBar4->setPageStep(0);
    TrackBar4->setValue(-50);
    TrackBar4->setFocusPolicy(Qt::NoFocus);
    setHint(TrackBar4, QStringLiteral("Размер буфера радио"));

    // Sleep timer: power-off picture, slider, switch.
    Image6 = place(new QLabel(Panel1), "Image6", 8, 111, 11, 11);
    // The same 11 x 11 picture is set again by creation step 10.
    Image6->setPixmap(ImageList6.value(0).pixmap(11, 11));
    setHint(Image6, QStringLiteral("Выключать ПК (доступна, когда таймер включен)"));
    TrackBar3 = place(new tTrackBar(Qt::Horizontal, Panel1), "TrackBar3", 22, 109, 228, 15);
    // 420 steps for the hinted span of up to seven hours: 7 x 60 = 420, so each step is one
    // minute.
    TrackBar3->setRange(0, 420);
    TrackBar3->setPageStep(0);
    TrackBar3->setFocusPolicy(Qt::NoFocus);
    setHint(TrackBar3, QStringLiteral("Настройка таймера сна от 1 мин. до 7 часов"));
    // Its icon is set later by creation step 10 from ImageList5. The hand cursor marks it as
    // clickable, even though it is flat.
    SpeedButton21 = place(new QToolButton(Panel1), "SpeedButton21", 252, 109, 34, 14);
    SpeedButton21->setCheckable(true);
    SpeedButton21->setAutoRaise(true);
    SpeedButton21->setFocusPolicy(Qt::NoFocus);
    SpeedButton21->setProperty("group", 2);
    SpeedButton21->setCursor(Qt::PointingHandCursor);
    SpeedButton21->setIconSize(QSize(30, 12));
    SpeedButton21->setToolButtonStyle(Qt::ToolButtonIconOnly);
    setHint(SpeedButton21, QStringLiteral("Включение/отключение таймера сна"));

    // Title view (hidden at start).
    GroupBox2 = place(new QGroupBox(Panel1), "GroupBox2", 7, 124, 280, 101);
    GroupBox2->setVisible(false);
    // Label5 here and Label16 in the spectrum view carry the same sleep-timer readout, so it is
    // visible whichever view is shown. Creation step 5 resets both.
    Label5 = makeLabel(GroupBox2, "Label5", 14, 0, QStringLiteral("Sleep Timer 0:00:00"));
    setHint(Label5, QStringLiteral("Индикация оставшегося времени таймера сна"));
    // Label4 must start as SilenceText: restart() writes the station marker only when Label4 shows
    // something else.
    Label4 = makeLabel(GroupBox2, "Label4", 16, 16, SilenceText, 248, 40);
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setWordWrap(true);
    setHint(Label4, QStringLiteral("Название радиостанции"));
    Label3 = makeLabel(GroupBox2, "Label3", 16, 56, QString(), 248, 40);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);
    setHint(Label3, QStringLiteral("Исполнитель и название трека"));

    // Spectrum view.
    GroupBox3 = place(new QGroupBox(Panel1), "GroupBox3", 7, 124, 280, 101);
    // Disabled, so the area the analyser paints takes no input of its own.
    PaintBox1 = place(new QWidget(GroupBox3), "PaintBox1", 5, 15, 171, 80);
    PaintBox1->setEnabled(false);
    setHint(PaintBox1, QStringLiteral("Анализатор спектра (Spectrum Analyser)"));
    // Scroll bars are off, so text beyond the 80 px height is simply cut off. The transparent
    // style and viewport let the group box show through.
    Memo1 = place(new QPlainTextEdit(GroupBox3), "Memo1", 180, 15, 95, 80);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setEnabled(false);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->viewport()->setAutoFillBackground(false);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    setHint(Memo1, QStringLiteral("Название исполнителя, трека и радиостанции"));
    // Starts disabled. Creation step 6 gives it the active text colour, and step 10 gives it the
    // first glyph of ImageList4.
    BitBtn1 = place(new QPushButton(GroupBox3), "BitBtn1", 118, 0, 18, 15);
    BitBtn1->setEnabled(false);
    BitBtn1->setFocusPolicy(Qt::NoFocus);
    BitBtn1->setFlat(true);
    BitBtn1->setIconSize(QSize(12, 12));
    setHint(BitBtn1, QStringLiteral("Добавить текущий трек в избранное"));
    Label16 = makeLabel(GroupBox3, "Label16", 14, 0, QStringLiteral("Sleep Timer 0:00:00"));
    setHint(Label16, QStringLiteral("Индикация оставшегося времени таймера сна"));
    CheckBox1 = place(new QCheckBox(GroupBox3), "CheckBox1", 200, 0, 15, 15);
    CheckBox1->setVisible(false);  // text-style state of the spectrum, never shown
    // All three lists sit at x 300, past the 280 px width of GroupBox3, so they overlap one
    // another harmlessly outside the visible area.
    Memo2 = makeHiddenList(GroupBox3, "Memo2", 300);  // listening history
    Memo4 = makeHiddenList(GroupBox3, "Memo4", 300);  // history exclusions
    Memo5 = makeHiddenList(GroupBox3, "Memo5", 300);  // silent words
    // Memo3 belongs to Panel1 and sits at x 300, past Panel1's 294 px width.
    Memo3 = makeHiddenList(Panel1, "Memo3", 300);     // favourites, only to build Best.txt

    // Volume: mute button, radio and computer sliders, their numbers and shadows.
    Image2 = place(new QLabel(Panel1), "Image2", 6, 226, 9, 25);
    setHint(Image2, QStringLiteral("Приглушить/восстановить звук"));
    Image3 = place(new QLabel(Panel1), "Image3", 6, 226, 9, 25);
    Image4 = place(new QLabel(Panel1), "Image4", 6, 226, 9, 25);
    Image5 = place(new QLabel(Panel1), "Image5", 6, 226, 9, 25);
    Image3->setPixmap(Image3Picture);
    Image4->setPixmap(Image4Picture);
    Image5->setPixmap(Image5Picture);
    for (QLabel* l : {Image3, Image4, Image5}) l->setVisible(false);
    Image1 = place(new QLabel(Panel1), "Image1", 0, 0, 16, 16);  // picture of the idle tray icon
    Image1->setPixmap(Image1Icon.pixmap(16, 16));
    Image1->setVisible(false);
    TrackBar1 = place(new tTrackBar(Qt::Horizontal, Panel1), "TrackBar1", 16, 224, 252, 15);
    TrackBar1->setFocusPolicy(Qt::NoFocus);
    setHint(TrackBar1, QStringLiteral("Громкость радио"));
    TrackBar2 = place(new tTrackBar(Qt::Horizontal, Panel1), "TrackBar2", 16, 239, 252, 15);
    // The PC volume slider, its number Label2 and its shadow Label8 all start inactive or hidden
    // together.
    TrackBar2->setPageStep(10);
    TrackBar2->setEnabled(false);
    TrackBar2->setFocusPolicy(Qt::NoFocus);
    setHint(TrackBar2, QStringLiteral("Громкость ПК"));
    // The shadows lie 1 px right and down, behind the numbers.
    Label7 = makeLabel(Panel1, "Label7", 268, 225, QStringLiteral("20"), 20);
    Label8 = makeLabel(Panel1, "Label8", 268, 240, QStringLiteral("0"), 20);
    Label8->setVisible(false);
    for (QLabel* l : {Label7, Label8}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0xC8, 0xC8, 0xC8));  // scroll-bar grey
        l->setPalette(p);
    }
    // Each number sits 1 px left of and above its shadow (267,224 against 268,225), which produces
    // the offset shadow.
    Label1 = makeLabel(Panel1, "Label1", 267, 224, QStringLiteral("20"), 20);
    setHint(Label1, QStringLiteral("Нажатие увеличит громкость радио до 100%"));
    Label2 = makeLabel(Panel1, "Label2", 267, 239, QStringLiteral("0"), 20);
    Label2->setEnabled(false);
    setHint(Label2, QStringLiteral("Нажатие установит общую громкость ПК в 33%"));
    for (QLabel* l : {Label1, Label2}) l->setCursor(Qt::PointingHandCursor);

    // Status and hint line.
    Panel3 = place(new QFrame(Panel1), "Panel3", 7, 255, 280, 18);
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Sunken);
    Panel3Label = place(new QLabel(Panel3), "Panel3Label", 2, 0, 276, 12);
    Panel3Label->setTextFormat(Qt::PlainText);  // hints and the status line, as they are
    Panel3Label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // ---- Panel2: the proxy panel over the top of the window (hidden at start) -------------
    Panel2 = place(new QFrame(this), "Panel2", 0, 0, 294, 109);
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);
    Panel2->setAutoFillBackground(true);
    Panel2->setVisible(false);
    GroupBox4 = place(new QGroupBox(QStringLiteral("   Параметры Proxy   "), Panel2), "GroupBox4",
                      7, 2, 280, 105);
    // The checkbox has no text of its own. Label13 beside it carries the caption, and Label14 sits
    // in the same place, hidden until it is needed.
    CheckBox2 = place(new QCheckBox(GroupBox4), "CheckBox2", 10, 16, 15, 17);
    CheckBox2->setFocusPolicy(Qt::ClickFocus);  // no tab stop
    Label13 = makeLabel(GroupBox4, "Label13", 28, 18, QStringLiteral("Использовать прокси-сервер"));
    Label14 = makeLabel(GroupBox4, "Label14", 28, 18, QString(), 213, 13);
    Label14->setVisible(false);
    {
        QPalette p = Label14->palette();
        p.setColor(QPalette::WindowText, ActiveColour);
        Label14->setPalette(p);
    }
    setHint(Label14, QStringLiteral("Нажмите правую кнопку мыши для копирования"));
    // With CustomContextMenu, a right click emits customContextMenuRequested instead of opening a
    // default menu, leaving the menu choice to the connected handler.
    Label14->setContextMenuPolicy(Qt::CustomContextMenu);
    Label6 = makeLabel(GroupBox4, "Label6", 10, 40, QStringLiteral("Адрес"));
    Edit1 = place(new QLineEdit(GroupBox4), "Edit1", 52, 37, 110, 19);
    // The address field takes at most 15 characters. The port field takes at most 5, which is
    // enough for the largest port number, 65535.
    Edit1->setMaxLength(15);
    Edit2 = place(new QLineEdit(GroupBox4), "Edit2", 166, 37, 44, 19);
    Edit2->setMaxLength(5);
    Label10 = makeLabel(GroupBox4, "Label10", 214, 40, QStringLiteral("<<<<< Порт"));
    Label11 = makeLabel(GroupBox4, "Label11", 10, 62, QStringLiteral("Логин"));
    Edit3 = place(new QLineEdit(GroupBox4), "Edit3", 52, 59, 110, 19);
    Label12 = makeLabel(GroupBox4, "Label12", 10, 84, QStringLiteral("Пароль"));
    Edit4 = place(new QLineEdit(GroupBox4), "Edit4", 52, 81, 110, 19);
    Edit4->setMaxLength(255);
    Edit4->setEchoMode(QLineEdit::Password);
    // Edit1 to Edit4 get tags 1, 2, 3, 4 in that order.
    int tag = 1;
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4}) e->setProperty("tag", tag++);
    // As the default button, Button1 is the one Enter triggers within the panel, but it starts
    // disabled.
    Button1 =
        place(new QPushButton(QStringLiteral("Сохранить"), GroupBox4), "Button1", 192, 58, 80, 21);
    Button1->setEnabled(false);
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    Button2 =
        place(new QPushButton(QStringLiteral("Отмена"), GroupBox4), "Button2", 192, 80, 80, 21);
    Button2->setProperty("cancel", true);                      // Esc
    Label9 = makeLabel(GroupBox4, "Label9", 0, 0, QString());  // spare label, never shown
    Label9->setVisible(false);

    // ---- Menus -----------------------------------------------------------------------------
    auto item = [this](QMenu* menu, int n, const QString& caption, const QString& hint = {},
                       const QKeySequence& keys = {}, int image = -1) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QStringLiteral("N%1").arg(n));
        // The shortcut texts are shown only; the window's key handlers do the work.
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setShortcutVisibleInContextMenu(true);
        setHint(a, hint);
        setMenuImage(a, image);
        menu->addAction(a);
        N[n] = a;
        return a;
    };
    // Separators also take N numbers, so slots such as N[3], N[4] and N[28] hold separator
    // actions, not commands.
    auto separator = [this](QMenu* menu, int n) {
        QAction* a = menu->addSeparator();
        a->setObjectName(QStringLiteral("N%1").arg(n));
        N[n] = a;
    };
    // The submenu is owned by the window, not by its parent menu. An n of 0 leaves it without an N
    // slot, as with the spectrum-quality submenu below. The returned QMenu is what later items are
    // added to.
    auto submenu = [this](QMenu* parent, int n, const QString& caption, const char* menuName,
                          const QString& hint = {}, const QKeySequence& keys = {}) {
        auto* m = new QMenu(caption, this);
        m->setObjectName(QString::fromUtf8(menuName));
        m->setToolTipsVisible(true);
        QAction* a = m->menuAction();
        if (n > 0) {
            a->setObjectName(QStringLiteral("N%1").arg(n));
            N[n] = a;
        }
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        setHint(a, hint);
        parent->addAction(a);
        return m;
    };

    // PopupMenu1: the main menu (window, title bar and tray icon).
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setToolTipsVisible(true);
    QAction* n7 = item(PopupMenu1, 7, QStringLiteral("Копировать"),
                       QStringLiteral("Копировать название трека в буфер обмена"));
    n7->setEnabled(false);
    separator(PopupMenu1, 3);
    item(PopupMenu1, 9, QStringLiteral("MUTE ON"),
         QStringLiteral("Приглушить/восстановить звук (Alt+M глобальная)"),
         QKeySequence(Qt::CTRL | Qt::Key_M));
    // N8 holds N11 and N21. Creation step 10 gives both of them picture 0.
    MenuEncoding = submenu(PopupMenu1, 8, QStringLiteral("Кодировка"), "Кодировка", QString());
    item(MenuEncoding, 11, QStringLiteral("Трек"),
         QStringLiteral("Сменить кодировку названия трека"), QKeySequence(Qt::CTRL | Qt::Key_T));
    item(MenuEncoding, 21, QStringLiteral("Станция"),
         QStringLiteral("Сменить кодировку названия станции"), QKeySequence(Qt::CTRL | Qt::Key_S));
    // The submenu's own action shows Ctrl+J, the same keys as its first item, N25.
    MenuHistory = submenu(PopupMenu1, 24, QStringLiteral("История"), "История", QString(),
                          QKeySequence(Qt::CTRL | Qt::Key_J));
    item(MenuHistory, 25, QStringLiteral("Открыть историю"), QString(),
         QKeySequence(Qt::CTRL | Qt::Key_J));
    QAction* n23 = item(MenuHistory, 23, QStringLiteral("Сохранять историю"), QString());
    n23->setCheckable(true);
    separator(MenuHistory, 27);
    item(MenuHistory, 29, QStringLiteral("Исключения"),
         QStringLiteral("Слова/фразы, не сохраняющиеся в истории"),
         QKeySequence(Qt::CTRL | Qt::Key_G));
    // N29 (inside the history submenu) and N30 share the caption "Исключения" and differ only in
    // their hints: history exclusions versus auto-mute words.
    item(PopupMenu1, 26, QStringLiteral("Избранное"), QStringLiteral("Понравившиеся треки"),
         QKeySequence(Qt::CTRL | Qt::Key_F));
    item(PopupMenu1, 30, QStringLiteral("Исключения"),
         QStringLiteral("Слова/фразы для автоприглушения звука"),
         QKeySequence(Qt::CTRL | Qt::Key_R));
    separator(PopupMenu1, 4);
    MenuView = submenu(PopupMenu1, 18, QStringLiteral("Вид"), "Вид");
    item(MenuView, 50, QStringLiteral("Вид"),
         QStringLiteral("Компактный вид радио (двойной клик по заголовку)"),
         QKeySequence(Qt::CTRL | Qt::Key_D));
    item(MenuView, 17, QStringLiteral("Поверх всех окон "),
         QStringLiteral("Расположить радио поверх других программ"));
    item(MenuView, 19, QStringLiteral("В центр экрана"),
         QStringLiteral("Поместить радио в центре главного экрана"));
    separator(MenuView, 20);
    // N2Click decides what to do by comparing this exact caption. Starting as "Скрыть" means the
    // first hide or close request hides the window.
    item(MenuView, 2, QStringLiteral("Скрыть"), QStringLiteral("Скрыть радио в трей"),
         QKeySequence(Qt::CTRL | Qt::Key_H));
    item(PopupMenu1, 10, QStringLiteral("Прокси"), QStringLiteral("Настройка Proxy сервера"),
         QKeySequence(Qt::CTRL | Qt::Key_P), 15);
    MenuAutorun = submenu(PopupMenu1, 32, QStringLiteral("Автозагрузка"), "Автозагрузка");
    item(MenuAutorun, 34, QStringLiteral("Включить"),
         QStringLiteral("Включение загрузки радио вместе с ПК"), {}, 24);
    item(MenuAutorun, 33, QStringLiteral("Свернуть"),
         QStringLiteral("Сворачивать радио в трей при автозагрузке"));
    QAction* n39 = item(MenuAutorun, 39, QStringLiteral("Станция выкл."),
                        QStringLiteral("При автозагрузке радиостанция не включится"), {}, 16);
    n39->setCheckable(true);
    separator(MenuAutorun, 31);
    // Checkable but disabled from the start. It carries the same hint as the power-off picture
    // Image6.
    QAction* n40 = item(MenuAutorun, 40, QStringLiteral("Выключать ПК"),
                        QStringLiteral("Выключать ПК (доступна, когда таймер включен)"));
    n40->setCheckable(true);
    n40->setEnabled(false);
    MenuMisc = submenu(PopupMenu1, 5, QStringLiteral("Разное"), "Разное");
    MenuSpectrum = submenu(MenuMisc, 0, QStringLiteral("Качество Spectrum Analyser"),
                           "SpectrumAnalyser1", QString());
    // The submenu was built with n 0, so its action is reached through this named pointer instead
    // of N.
    SpectrumAnalyser1 = MenuSpectrum->menuAction();
    SpectrumAnalyser1->setObjectName(QStringLiteral("SpectrumAnalyser1"));
    // Exclusive, so checking one quality unchecks the others. q runs 0..3 to fill N53..N56. For
    // example, q = 1 makes N54 "Нормальное", the item checked by default below.
    auto* fftGroup = new QActionGroup(this);
    fftGroup->setObjectName(QStringLiteral("SpectrumQualityGroup"));
    fftGroup->setExclusive(true);
    const char* const kQuality[4] = {"Высокое", "Нормальное", "Среднее", "Низкое"};
    for (int q = 0; q < 4; ++q) {
        QAction* a = item(MenuSpectrum, 53 + q, QString::fromUtf8(kQuality[q]), QString());
        a->setCheckable(true);
        a->setProperty("radioGroup", 1);
        fftGroup->addAction(a);
    }
    N[54]->setChecked(true);  // Settings.fft 1 until the settings are read
    QAction* n52 = item(MenuMisc, 52, QStringLiteral("Перезапуск при потере сигнала"), QString());
    n52->setCheckable(true);
    MenuAbout = submenu(PopupMenu1, 6, QStringLiteral("О программе"), "О программе");
    item(MenuAbout, 15, QStringLiteral("Руководство"), QString(), QKeySequence(Qt::Key_F1));
    separator(MenuAbout, 16);
    item(MenuAbout, 12, QStringLiteral("Домашняя страница"),
         QStringLiteral("https://tembrola.example.org/summ/#wavedeck"));
    QAction* n13 = item(MenuAbout, 13, QStringLiteral("Скачать обновление"), QString());
    n13->setEnabled(false);
    separator(PopupMenu1, 28);
    // N1 starts in its exit form, so N1IsExit is true at start. Its caption and shortcut match
    // what SetExit sets, and SetOff later swaps both.
    item(PopupMenu1, 1, QStringLiteral("Выход"), QString(),
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F4));

    // PopupMenu2: context menu of the URLBox button.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->setToolTipsVisible(true);
    // N36 goes in first, so this menu starts with a separator followed by N14.
    separator(PopupMenu2, 36);
    item(PopupMenu2, 14, QStringLiteral("Редактировать"),
         QStringLiteral("Редактировать архив радиостанций в URLBox"));

    // PopupMenu3: context menu of the proxy text.
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->setToolTipsVisible(true);
    item(PopupMenu3, 22, QStringLiteral("Копировать"),
         QStringLiteral("Копировать настройки Proxy в буфер обмена"), {}, 14);

    // PopupMenu4: context menu of the station buttons other than URLBox.
    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    PopupMenu4->setToolTipsVisible(true);
    QAction* n35 = item(PopupMenu4, 35, QStringLiteral("Включать автоматически"),
                        QStringLiteral("Включать при запуске кнопку"));
    n35->setCheckable(true);
    separator(PopupMenu4, 42);
    item(PopupMenu4, 41, QStringLiteral("Редактировать кнопку"),
         QStringLiteral("Изменить станцию на кнопке"), {}, 10);
    item(PopupMenu4, 43, QStringLiteral("Обновить кнопки"),
         QStringLiteral("Обновить станцию на кнопке после изменения"), QKeySequence(Qt::Key_F5));
    item(PopupMenu4, 45, QStringLiteral("Восстановить кнопку"),
         QStringLiteral("Восстановить станцию на кнопке по умолчанию"));
    separator(PopupMenu4, 44);
    item(PopupMenu4, 46, QStringLiteral("Сохранить набор"),
         QStringLiteral("Сохранить набор кнопок радиостанций"));
    item(PopupMenu4, 47, QStringLiteral("Загрузить набор"),
         QStringLiteral("Загрузить набор кнопок радиостанций"));
    item(PopupMenu4, 48, QStringLiteral("Восстановить набор"),
         QStringLiteral("Восстановить набор кнопок радиостанций"));

    // ---- Timers: all stopped at start --------------------------------------------------------
    const std::array<int, 9> intervals{50, 500, 25, 17, 500, 100, 3000, 1000, 1000};
    std::array<QTimer**, 9> timers{&Timer1, &Timer2, &Timer3, &Timer4, &Timer5,
                                   &Timer6, &Timer7, &Timer8, &Timer9};
    // Each timer is owned by the window and only configured here. Nothing starts it in this
    // function.
    for (size_t i = 0; i < timers.size(); ++i) {
        auto* t = new QTimer(this);
        t->setObjectName(QStringLiteral("Timer%1").arg(i + 1));
        t->setInterval(intervals[i]);
        t->setTimerType(i == 3 ? Qt::PreciseTimer : Qt::CoarseTimer);
        *timers[i] = t;
    }

    // ---- Tray icon: always there, with the main menu ---------------------------------------
    TrayIcon1 = new QSystemTrayIcon(Image1Icon, this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setContextMenu(PopupMenu1);
    TrayIcon1->setToolTip(ProductName);
    TrayIcon1->setProperty("animateInterval", 125);  // frames of ImageList1 while playing
}
