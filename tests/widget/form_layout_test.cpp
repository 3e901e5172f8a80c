// The main window's form: controls at their places with their names, captions, hints and
// start states; the menus with all their items in order; the timers.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include "app/tform1.h"

namespace {

struct ControlCase {
    const char* name;
    const char* parent;  // object name of the parent widget
    QRect geometry;
    const char* caption;  // nullptr: not checked
    const char* hint;     // nullptr: not checked
    bool enabled;
    bool hidden;  // hidden by the form itself
};

QString captionOf(const QWidget* w) {
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    return {};
}

class FormLayout : public ::testing::Test {
protected:
    FormLayout() {
        // Whatever the window writes goes to a folder of this test, never beside the binary.
        form.SettingsContext.exeFolder = data.path();
        form.SettingsContext.documentsFolder = data.path() + QStringLiteral("/Documents");
    }
    QTemporaryDir data;
    TForm1 form{nullptr, TForm1::Creation::FormOnly};
};

TEST_F(FormLayout, ControlsStandAtTheirPlacesWithTheirTextsAndStates) {
    const ControlCase cases[] = {
        {"Panel1", "Form1", {0, 0, 294, 267}, nullptr, nullptr, true, false},
        {"GroupBox1", "Panel1", {7, 2, 280, 105}, "  Радиостанции  ", nullptr, true, false},
        {"SpeedButton0", "GroupBox1", {6, 15, 51, 21}, "NRJ", nullptr, true, false},
        {"SpeedButton4", "GroupBox1", {210, 15, 51, 21}, "URLBox", nullptr, true, false},
        {"SpeedButton13", "GroupBox1", {159, 57, 51, 21}, "Record", nullptr, true, false},
        {"SpeedButton14", "GroupBox1", {210, 57, 51, 21}, "", nullptr, true, false},
        {"SpeedButton19", "GroupBox1", {210, 78, 51, 21}, "ВестиFM", nullptr, true, false},
        {"TrackBar4", "GroupBox1", {262, 9, 15, 94}, nullptr, "Размер буфера радио", true, false},
        {"TrackBar3",
         "Panel1",
         {22, 109, 228, 15},
         nullptr,
         "Настройка таймера сна от 1 мин. до 7 часов",
         true,
         false},
        {"SpeedButton21",
         "Panel1",
         {252, 109, 34, 14},
         nullptr,
         "Включение/отключение таймера сна",
         true,
         false},
        {"Image6",
         "Panel1",
         {8, 111, 11, 11},
         nullptr,
         "Выключать ПК (доступна, когда таймер включен)",
         true,
         false},
        {"GroupBox2", "Panel1", {7, 124, 280, 101}, nullptr, nullptr, true, true},
        {"Label4",
         "GroupBox2",
         {16, 16, 248, 40},
         "Тишина в эфире",
         "Название радиостанции",
         true,
         false},
        {"Label3", "GroupBox2", {16, 56, 248, 40}, "", "Исполнитель и название трека", true, false},
        {"GroupBox3", "Panel1", {7, 124, 280, 101}, nullptr, nullptr, true, false},
        {"PaintBox1",
         "GroupBox3",
         {5, 15, 171, 80},
         nullptr,
         "Анализатор спектра (Spectrum Analyser)",
         false,
         false},
        {"Memo1",
         "GroupBox3",
         {180, 15, 95, 80},
         nullptr,
         "Название исполнителя, трека и радиостанции",
         false,
         false},
        {"BitBtn1",
         "GroupBox3",
         {118, 0, 18, 15},
         nullptr,
         "Добавить текущий трек в избранное",
         false,
         false},
        {"CheckBox1", "GroupBox3", {200, 0, 15, 15}, nullptr, nullptr, true, true},
        {"Memo2", "GroupBox3", {300, 0, 185, 89}, nullptr, nullptr, true, true},
        {"TrackBar1", "Panel1", {16, 224, 252, 15}, nullptr, "Громкость радио", true, false},
        {"TrackBar2", "Panel1", {16, 239, 252, 15}, nullptr, "Громкость ПК", false, false},
        {"Image2", "Panel1", {6, 226, 9, 25}, nullptr, "Приглушить/восстановить звук", true, false},
        {"Image5", "Panel1", {6, 226, 9, 25}, nullptr, nullptr, true, true},
        {"Label2",
         "Panel1",
         {267, 239, 20, 13},
         nullptr,
         "Нажатие установит общую громкость ПК в 33%",
         false,
         false},
        {"Label8", "Panel1", {268, 240, 20, 13}, nullptr, nullptr, true, true},
        {"Panel3", "Panel1", {7, 255, 280, 18}, nullptr, nullptr, true, false},
        {"Panel2", "Form1", {0, 0, 294, 109}, nullptr, nullptr, true, true},
        {"GroupBox4", "Panel2", {7, 2, 280, 105}, "   Параметры Proxy   ", nullptr, true, false},
        {"Label14",
         "GroupBox4",
         {28, 18, 213, 13},
         nullptr,
         "Нажмите правую кнопку мыши для копирования",
         true,
         true},
        {"Button1", "GroupBox4", {192, 58, 80, 21}, "Сохранить", nullptr, false, false},
        {"Button2", "GroupBox4", {192, 80, 80, 21}, "Отмена", nullptr, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = form.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->parentWidget(), nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(c.parent));
        EXPECT_EQ(w->geometry(), c.geometry);
        if (c.caption) {
            EXPECT_EQ(captionOf(w), QString::fromUtf8(c.caption));
        }
        if (c.hint) {
            EXPECT_EQ(TForm1::hintOf(w), QString::fromUtf8(c.hint));
            EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.hint));
        }
        EXPECT_EQ(w->isEnabled(), c.enabled);
        EXPECT_EQ(w->isHidden(), c.hidden);
    }
}

TEST_F(FormLayout, WindowHasFixedClientSizeAndOnlyCloseAndSystemMenu) {
    EXPECT_EQ(form.size(), QSize(294, 267));
    EXPECT_EQ(form.minimumSize(), QSize(294, 267));
    EXPECT_EQ(form.maximumSize(), QSize(294, 267));
    const Qt::WindowFlags f = form.windowFlags();
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(f & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(f & Qt::Tool & ~Qt::Window);
}

TEST_F(FormLayout, StationButtonsFormFourRowsOfFiveToggles) {
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        QToolButton* b = form.SpeedButton(i);
        EXPECT_EQ(b->objectName(), QStringLiteral("SpeedButton%1").arg(i));
        EXPECT_EQ(b->geometry(), QRect(6 + 51 * (i % 5), 15 + 21 * (i / 5), 51, 21));
        EXPECT_TRUE(b->isCheckable());
        EXPECT_FALSE(b->isChecked());
        EXPECT_TRUE(b->toolTip().isEmpty());  // their hints go to the status line only
    }
    EXPECT_TRUE(form.SpeedButton(14)->text().isEmpty());
    EXPECT_TRUE(form.SpeedButton(16)->text().isEmpty());
    EXPECT_FALSE(form.SpeedButton(14)->icon().isNull());
    EXPECT_EQ(form.TrackBar3->minimum(), 0);
    EXPECT_EQ(form.TrackBar3->maximum(), 420);
    EXPECT_EQ(form.TrackBar4->minimum(), -100);
    EXPECT_EQ(form.TrackBar4->maximum(), 0);
    EXPECT_EQ(form.TrackBar4->orientation(), Qt::Vertical);
}

// The object names of a menu's actions in order ("-" prefix marks a separator,
// ">" prefix a submenu).
QStringList layoutOf(const QMenu* m) {
    QStringList out;
    for (const QAction* a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-")
                : a->menu()      ? QStringLiteral(">")
                                 : QString()) +
                   a->objectName();
    return out;
}

TEST_F(FormLayout, MenusHoldAllItemsInOrder) {
    EXPECT_EQ(layoutOf(form.PopupMenu1),
              QStringList({"N7", "-N3", "N9", ">N8", ">N24", "N26", "N30", "-N4", ">N18", "N10",
                           ">N32", ">N5", ">N6", "-N28", "N1"}));
    EXPECT_EQ(layoutOf(form.MenuEncoding), QStringList({"N11", "N21"}));
    EXPECT_EQ(layoutOf(form.MenuHistory), QStringList({"N25", "N23", "-N27", "N29"}));
    EXPECT_EQ(layoutOf(form.MenuView), QStringList({"N50", "N17", "N19", "-N20", "N2"}));
    EXPECT_EQ(layoutOf(form.MenuAutorun), QStringList({"N34", "N33", "N39", "-N31", "N40"}));
    EXPECT_EQ(layoutOf(form.MenuMisc), QStringList({">SpectrumAnalyser1", "N52"}));
    EXPECT_EQ(layoutOf(form.MenuSpectrum), QStringList({"N53", "N54", "N55", "N56"}));
    EXPECT_EQ(layoutOf(form.MenuAbout), QStringList({"N15", "-N16", "N12", "N13"}));
    EXPECT_EQ(layoutOf(form.PopupMenu2), QStringList({"-N36", "N14"}));
    EXPECT_EQ(layoutOf(form.PopupMenu3), QStringList({"N22"}));
    EXPECT_EQ(layoutOf(form.PopupMenu4),
              QStringList({"N35", "-N42", "N41", "N43", "N45", "-N44", "N46", "N47", "N48"}));
    EXPECT_EQ(form.TrayIcon1->contextMenu(), form.PopupMenu1);
    EXPECT_EQ(form.MenuAutorun->objectName(), QStringLiteral("Автозагрузка"));
    EXPECT_EQ(form.MenuMisc->objectName(), QStringLiteral("Разное"));
    // Every existing item is reachable by its number and carries its name.
    for (int n = 1; n <= 56; ++n)
        if (form.item(n)) {
            EXPECT_EQ(form.item(n)->objectName(), QStringLiteral("N%1").arg(n));
        }
}

TEST_F(FormLayout, MenuItemsCarryTheirCaptionsHintsShortcutsAndStates) {
    struct ItemCase {
        int n;
        const char* caption;
        const char* hint;  // nullptr: not checked
        QKeySequence keys;
        bool enabled, checkable, checked;
    };
    const ItemCase cases[] = {
        {1, "Выход", nullptr, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F4), true, false, false},
        {2, "Скрыть", "Скрыть радио в трей", QKeySequence(Qt::CTRL | Qt::Key_H), true, false,
         false},
        {7, "Копировать", "Копировать название трека в буфер обмена", {}, false, false, false},
        {9, "MUTE ON", "Приглушить/восстановить звук (Alt+M глобальная)",
         QKeySequence(Qt::CTRL | Qt::Key_M), true, false, false},
        {11, "Трек", "Сменить кодировку названия трека", QKeySequence(Qt::CTRL | Qt::Key_T), true,
         false, false},
        {13, "Скачать обновление", nullptr, {}, false, false, false},
        {17,
         "Поверх всех окон ",
         "Расположить радио поверх других программ",
         {},
         true,
         false,
         false},
        {23, "Сохранять историю", nullptr, {}, true, true, false},
        {29, "Исключения", "Слова/фразы, не сохраняющиеся в истории",
         QKeySequence(Qt::CTRL | Qt::Key_G), true, false, false},
        {30, "Исключения", "Слова/фразы для автоприглушения звука",
         QKeySequence(Qt::CTRL | Qt::Key_R), true, false, false},
        {39, "Станция выкл.", "При автозагрузке радиостанция не включится", {}, true, true, false},
        {40,
         "Выключать ПК",
         "Выключать ПК (доступна, когда таймер включен)",
         {},
         false,
         true,
         false},
        {43, "Обновить кнопки", "Обновить станцию на кнопке после изменения",
         QKeySequence(Qt::Key_F5), true, false, false},
        {50, "Вид", "Компактный вид радио (двойной клик по заголовку)",
         QKeySequence(Qt::CTRL | Qt::Key_D), true, false, false},
        {52, "Перезапуск при потере сигнала", nullptr, {}, true, true, false},
        {54, "Нормальное", nullptr, {}, true, true, true},
        {56, "Низкое", nullptr, {}, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        QAction* a = form.item(c.n);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        if (c.hint) {
            EXPECT_EQ(TForm1::hintOf(a), QString::fromUtf8(c.hint));
        }
        EXPECT_EQ(a->shortcut(), c.keys);
        EXPECT_EQ(a->isEnabled(), c.enabled);
        EXPECT_EQ(a->isCheckable(), c.checkable);
        EXPECT_EQ(a->isChecked(), c.checked);
    }
    // The four spectrum qualities are one radio group.
    form.item(56)->trigger();
    EXPECT_TRUE(form.item(56)->isChecked());
    EXPECT_FALSE(form.item(54)->isChecked());
}

TEST_F(FormLayout, TimersHaveTheirIntervalsAndAreStopped) {
    const QTimer* timers[] = {form.Timer1, form.Timer2, form.Timer3, form.Timer4, form.Timer5,
                              form.Timer6, form.Timer7, form.Timer8, form.Timer9};
    const int intervals[] = {50, 500, 25, 17, 500, 100, 3000, 1000, 1000};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(timers[i]->objectName(), QStringLiteral("Timer%1").arg(i + 1));
        EXPECT_EQ(timers[i]->interval(), intervals[i]);
        EXPECT_FALSE(timers[i]->isActive());
    }
}

TEST_F(FormLayout, ImageListsHoldEveryIndexThePartsUse) {
    EXPECT_GE(form.ImageList1.size(), 2);  // tray animation frames
    EXPECT_EQ(form.ImageList2.size(), 26);
    EXPECT_EQ(form.ImageList3.size(), 4);
    EXPECT_EQ(form.ImageList4.size(), 2);
    EXPECT_EQ(form.ImageList5.size(), 3);
    EXPECT_EQ(form.ImageList6.size(), 3);
    for (const QIcon& i : form.ImageList2) EXPECT_FALSE(i.isNull());
    EXPECT_EQ(form.Image3Picture.size(), QSize(9, 25));
    EXPECT_FALSE(form.Image1Icon.isNull());
}

}  // namespace
