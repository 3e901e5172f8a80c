// The main window's form: controls at their places with their names, captions, hints and
// start states; the menus with all their items in order; the timers.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include "app/application.h"
#include "app_parts.h"
#include "platform/open_file.h"
#include "ui/display_texts.h"
#include "ui/hints.h"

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
        form.settingsContext.exeFolder = data.path();
        form.settingsContext.documentsFolder = data.path() + QStringLiteral("/Documents");
    }
    QTemporaryDir data;
    Application form{Application::Creation::FormOnly};
};

TEST_F(FormLayout, ControlsStandAtTheirPlacesWithTheirTextsAndStates) {
    const ControlCase cases[] = {
        {"mainPanel", "mainWindow", {0, 0, 294, 267}, nullptr, nullptr, true, false},
        {"stationGroup", "mainPanel", {7, 2, 280, 105}, "  Радиостанции  ", nullptr, true, false},
        {"stationButton0", "stationGroup", {6, 15, 51, 21}, "NRJ", nullptr, true, false},
        {"stationButton4", "stationGroup", {210, 15, 51, 21}, "URLBox", nullptr, true, false},
        {"stationButton13", "stationGroup", {159, 57, 51, 21}, "Record", nullptr, true, false},
        {"stationButton14", "stationGroup", {210, 57, 51, 21}, "", nullptr, true, false},
        {"stationButton19", "stationGroup", {210, 78, 51, 21}, "ВестиFM", nullptr, true, false},
        {"bufferSlider",
         "stationGroup",
         {262, 9, 15, 94},
         nullptr,
         "Размер буфера радио",
         true,
         false},
        {"sleepTimerSlider",
         "mainPanel",
         {22, 109, 228, 15},
         nullptr,
         "Настройка таймера сна от 1 мин. до 7 часов",
         true,
         false},
        {"sleepTimerButton",
         "mainPanel",
         {252, 109, 34, 14},
         nullptr,
         "Включение/отключение таймера сна",
         true,
         false},
        {"powerOffSwitch",
         "mainPanel",
         {8, 111, 11, 11},
         nullptr,
         "Выключать ПК (доступна, когда таймер включен)",
         true,
         false},
        {"titleViewGroup", "mainPanel", {7, 124, 280, 101}, nullptr, nullptr, true, true},
        {"stationText",
         "titleViewGroup",
         {16, 16, 248, 40},
         "Тишина в эфире",
         "Название радиостанции",
         true,
         false},
        {"titleText",
         "titleViewGroup",
         {16, 56, 248, 40},
         "",
         "Исполнитель и название трека",
         true,
         false},
        {"spectrumViewGroup", "mainPanel", {7, 124, 280, 101}, nullptr, nullptr, true, false},
        {"spectrumBox",
         "spectrumViewGroup",
         {5, 15, 171, 80},
         nullptr,
         "Анализатор спектра (Spectrum Analyser)",
         false,
         false},
        {"titleBox",
         "spectrumViewGroup",
         {180, 15, 95, 80},
         nullptr,
         "Название исполнителя, трека и радиостанции",
         false,
         false},
        {"favouriteButton",
         "spectrumViewGroup",
         {118, 0, 18, 15},
         nullptr,
         "Добавить текущий трек в избранное",
         false,
         false},
        {"radioVolumeSlider",
         "mainPanel",
         {16, 224, 252, 15},
         nullptr,
         "Громкость радио",
         true,
         false},
        {"systemVolumeSlider",
         "mainPanel",
         {16, 239, 252, 15},
         nullptr,
         "Громкость ПК",
         false,
         false},
        {"muteButton",
         "mainPanel",
         {6, 226, 9, 25},
         nullptr,
         "Приглушить/восстановить звук",
         true,
         false},
        {"systemVolumeNumber",
         "mainPanel",
         {267, 239, 20, 13},
         nullptr,
         "Нажатие установит общую громкость ПК в 33%",
         false,
         false},
        {"systemVolumeNumberShadow", "mainPanel", {268, 240, 20, 13}, nullptr, nullptr, true, true},
        {"statusLine", "mainPanel", {7, 255, 280, 18}, nullptr, nullptr, true, false},
        {"proxyPanel", "mainWindow", {0, 0, 294, 109}, nullptr, nullptr, true, true},
        {"proxyGroup",
         "proxyPanel",
         {7, 2, 280, 105},
         "   Параметры Proxy   ",
         nullptr,
         true,
         false},
        {"proxySummary",
         "proxyGroup",
         {28, 18, 213, 13},
         nullptr,
         "Нажмите правую кнопку мыши для копирования",
         true,
         true},
        {"saveProxyButton", "proxyGroup", {192, 58, 80, 21}, "Сохранить", nullptr, false, false},
        {"cancelProxyButton", "proxyGroup", {192, 80, 80, 21}, "Отмена", nullptr, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = form.window().findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->parentWidget(), nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(c.parent));
        EXPECT_EQ(w->geometry(), c.geometry);
        if (c.caption) {
            EXPECT_EQ(captionOf(w), QString::fromUtf8(c.caption));
        }
        if (c.hint) {
            EXPECT_EQ(hints::hintOf(w), QString::fromUtf8(c.hint));
            EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.hint));
        }
        EXPECT_EQ(w->isEnabled(), c.enabled);
        EXPECT_EQ(w->isHidden(), c.hidden);
    }
}

TEST_F(FormLayout, WindowHasFixedClientSizeAndOnlyCloseAndSystemMenu) {
    EXPECT_EQ(form.window().size(), QSize(294, 267));
    EXPECT_EQ(form.window().minimumSize(), QSize(294, 267));
    EXPECT_EQ(form.window().maximumSize(), QSize(294, 267));
    const Qt::WindowFlags f = form.window().windowFlags();
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(f & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(f & Qt::Tool & ~Qt::Window);
}

TEST_F(FormLayout, StationButtonsFormFourRowsOfFiveToggles) {
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        QToolButton* b = stationButton(form, i);
        EXPECT_EQ(b->objectName(), QStringLiteral("stationButton%1").arg(i));
        EXPECT_EQ(b->geometry(), QRect(6 + 51 * (i % 5), 15 + 21 * (i / 5), 51, 21));
        EXPECT_TRUE(b->isCheckable());
        EXPECT_FALSE(b->isChecked());
        EXPECT_TRUE(b->toolTip().isEmpty());  // their hints go to the status line only
    }
    EXPECT_TRUE(stationButton(form, 14)->text().isEmpty());
    EXPECT_TRUE(stationButton(form, 16)->text().isEmpty());
    EXPECT_FALSE(stationButton(form, 14)->icon().isNull());
    EXPECT_EQ(part<QSlider>(form, "sleepTimerSlider")->minimum(), 0);
    EXPECT_EQ(part<QSlider>(form, "sleepTimerSlider")->maximum(), 420);
    EXPECT_EQ(part<QSlider>(form, "bufferSlider")->minimum(), -100);
    EXPECT_EQ(part<QSlider>(form, "bufferSlider")->maximum(), 0);
    EXPECT_EQ(part<QSlider>(form, "bufferSlider")->orientation(), Qt::Vertical);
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
    EXPECT_EQ(layoutOf(form.window().mainMenu()),
              QStringList({"copyTitleAction", "-copySeparator", "toggleMuteAction",
                           ">encodingMenuAction", ">historyMenuAction", "openFavouritesAction",
                           "editSilentWordsAction", "-windowSeparator", ">viewMenuAction",
                           "openProxySettingsAction", ">autostartMenuAction", ">miscMenuAction",
                           ">aboutMenuAction", "-exitSeparator", "quitOrStopAction"}));
    EXPECT_EQ(layoutOf(part<QMenu>(form, "encodingMenu")),
              QStringList({"switchTitleEncodingAction", "switchStationEncodingAction"}));
    EXPECT_EQ(layoutOf(part<QMenu>(form, "historyMenu")),
              QStringList({"openHistoryAction", "keepHistoryAction", "-exclusionsSeparator",
                           "editHistoryExclusionsAction"}));
    EXPECT_EQ(layoutOf(part<QMenu>(form, "viewMenu")),
              QStringList({"toggleCompactViewAction", "toggleAlwaysOnTopAction",
                           "centreWindowAction", "-hideSeparator", "hideOrShowAction"}));
    EXPECT_EQ(layoutOf(part<QMenu>(form, "autostartMenu")),
              QStringList({"toggleAutostartAction", "startHiddenAction", "playAtStartupAction",
                           "-powerOffSeparator", "powerOffAtTimerEndAction"}));
    EXPECT_EQ(layoutOf(part<QMenu>(form, "miscMenu")),
              QStringList({">spectrumQualityMenuAction", "restartOnSignalLossAction",
                           "notifyNewSongAction"}));
    EXPECT_EQ(layoutOf(part<QMenu>(form, "spectrumQualityMenu")),
              QStringList({"setSpectrumQualityHighAction", "setSpectrumQualityNormalAction",
                           "setSpectrumQualityMediumAction", "setSpectrumQualityLowAction"}));
    EXPECT_EQ(layoutOf(part<QMenu>(form, "aboutMenu")),
              QStringList({"openManualAction", "-manualSeparator", "openHomePageAction",
                           "downloadUpdateAction"}));
    EXPECT_EQ(layoutOf(form.window().archiveButtonMenu()),
              QStringList({"-archiveEditSeparator", "editArchiveAction"}));
    EXPECT_EQ(layoutOf(form.window().proxySummaryMenu()), QStringList({"copyProxySettingsAction"}));
    EXPECT_EQ(
        layoutOf(form.window().stationButtonMenu()),
        QStringList({"chooseStartupStationAction", "-startupStationSeparator",
                     "editStationButtonAction", "reloadStationButtonsAction",
                     "restoreStationButtonAction", "-buttonSetSeparator", "saveButtonSetAction",
                     "loadButtonSetAction", "restoreDefaultButtonSetAction"}));
    EXPECT_EQ(form.tray().icon()->contextMenu(), form.window().mainMenu());
    EXPECT_EQ(part<QMenu>(form, "autostartMenu")->objectName(), QStringLiteral("autostartMenu"));
    EXPECT_EQ(part<QMenu>(form, "miscMenu")->objectName(), QStringLiteral("miscMenu"));
    EXPECT_EQ(form.window().actions().autostartMenuAction,
              part<QMenu>(form, "autostartMenu")->menuAction());
    // Every item of every menu carries a name by which the window finds it.
    for (const QMenu* menu : form.window().findChildren<QMenu*>())
        for (QAction* a : menu->actions()) {
            ASSERT_FALSE(a->objectName().isEmpty()) << a->text().toStdString();
            EXPECT_EQ(form.window().findChild<QAction*>(a->objectName()), a)
                << a->objectName().toStdString();
        }
}

TEST_F(FormLayout, MenuItemsCarryTheirCaptionsHintsShortcutsAndStates) {
    struct ItemCase {
        QAction* MainWindow::Actions::*action;
        const char* caption;
        const char* hint;  // nullptr: not checked
        QKeySequence keys;
        bool enabled, checkable, checked;
    };
    const ItemCase cases[] = {
        {&MainWindow::Actions::quitOrStopAction, "Выход", nullptr,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F4), true, false, false},
        {&MainWindow::Actions::hideOrShowAction, "Скрыть", "Скрыть радио в трей",
         QKeySequence(Qt::CTRL | Qt::Key_H), true, false, false},
        {&MainWindow::Actions::copyTitleAction,
         "Копировать",
         "Копировать название трека в буфер обмена",
         {},
         false,
         false,
         false},
        {&MainWindow::Actions::toggleMuteAction, "MUTE ON",
         "Приглушить/восстановить звук (Alt+M глобальная)", QKeySequence(Qt::CTRL | Qt::Key_M),
         true, false, false},
        {&MainWindow::Actions::switchTitleEncodingAction, "Трек",
         "Сменить кодировку названия трека", QKeySequence(Qt::CTRL | Qt::Key_T), true, false,
         false},
        {&MainWindow::Actions::downloadUpdateAction,
         "Скачать обновление",
         nullptr,
         {},
         false,
         false,
         false},
        {&MainWindow::Actions::toggleAlwaysOnTopAction,
         "Поверх всех окон ",
         "Расположить радио поверх других программ",
         {},
         true,
         false,
         false},
        {&MainWindow::Actions::keepHistoryAction,
         "Сохранять историю",
         nullptr,
         {},
         true,
         true,
         false},
        {&MainWindow::Actions::editHistoryExclusionsAction, "Исключения",
         "Слова/фразы, не сохраняющиеся в истории", QKeySequence(Qt::CTRL | Qt::Key_G), true, false,
         false},
        {&MainWindow::Actions::editSilentWordsAction, "Исключения",
         "Слова/фразы для автоприглушения звука", QKeySequence(Qt::CTRL | Qt::Key_R), true, false,
         false},
        {&MainWindow::Actions::playAtStartupAction,
         "Станция выкл.",
         "При автозагрузке радиостанция не включится",
         {},
         true,
         true,
         false},
        {&MainWindow::Actions::powerOffAtTimerEndAction,
         "Выключать ПК",
         "Выключать ПК (доступна, когда таймер включен)",
         {},
         false,
         true,
         false},
        {&MainWindow::Actions::reloadStationButtonsAction, "Обновить кнопки",
         "Обновить станцию на кнопке после изменения", QKeySequence(Qt::Key_F5), true, false,
         false},
        {&MainWindow::Actions::toggleCompactViewAction, "Вид",
         "Компактный вид радио (двойной клик по заголовку)", QKeySequence(Qt::CTRL | Qt::Key_D),
         true, false, false},
        {&MainWindow::Actions::restartOnSignalLossAction,
         "Перезапуск при потере сигнала",
         nullptr,
         {},
         true,
         true,
         false},
        {&MainWindow::Actions::notifyNewSongAction,
         "Уведомлять о новой песне",
         "Показывать название новой песни во всплывающем уведомлении",
         {},
         true,
         true,
         false},
        {&MainWindow::Actions::setSpectrumQualityNormalAction,
         "Нормальное",
         nullptr,
         {},
         true,
         true,
         true},
        {&MainWindow::Actions::setSpectrumQualityLowAction,
         "Низкое",
         nullptr,
         {},
         true,
         true,
         false},
    };
    for (const auto& c : cases) {
        QAction* a = form.window().actions().*c.action;
        SCOPED_TRACE(a ? a->objectName().toStdString() : std::string("(none)"));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        if (c.hint) {
            EXPECT_EQ(hints::hintOf(a), QString::fromUtf8(c.hint));
        }
        EXPECT_EQ(a->shortcut(), c.keys);
        EXPECT_EQ(a->isEnabled(), c.enabled);
        EXPECT_EQ(a->isCheckable(), c.checkable);
        EXPECT_EQ(a->isChecked(), c.checked);
    }
    // The four spectrum qualities are one radio group.
    form.window().actions().setSpectrumQualityLowAction->trigger();
    EXPECT_TRUE(form.window().actions().setSpectrumQualityLowAction->isChecked());
    EXPECT_FALSE(form.window().actions().setSpectrumQualityNormalAction->isChecked());
}

TEST_F(FormLayout, TimersHaveTheirIntervalsAndAreStopped) {
    form.start();  // the analyser and its timers exist from the start-up on
    const QTimer* timers[] = {&form.volume().systemVolumePoll,
                              &form.volume().muteBlink,
                              &form.volume().fadeStep,
                              part<QTimer>(form, "spectrumFrame"),
                              part<QTimer>(form, "noteCaptionShuffle"),
                              &form.player().playTimeTick,
                              &form.player().outputReleaseDelay,
                              &form.player().bitrateCheck};
    const int intervals[] = {50, 500, 25, 17, 500, 100, 3000, 1000};
    for (int i = 0; i < 8; ++i) {
        const char* const names[] = {"systemVolumePoll",   "muteBlink",          "fadeStep",
                                     "spectrumFrame",      "noteCaptionShuffle", "playTimeTick",
                                     "outputReleaseDelay", "bitrateCheck"};
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(timers[i]->objectName(), QString::fromLatin1(names[i]));
        EXPECT_EQ(timers[i]->interval(), intervals[i]);
        EXPECT_FALSE(timers[i]->isActive());
    }
}

TEST_F(FormLayout, ImageListsHoldEveryIndexThePartsUse) {
    EXPECT_GE(form.window().pictures().trayAnimationFrames.size(), 2);  // tray animation frames
    EXPECT_EQ(form.window().pictures().menuIcons.size(), 26);
    EXPECT_EQ(form.window().pictures().stationLogos.size(), 4);
    EXPECT_EQ(form.window().pictures().addFavouriteIcons.size(), 2);
    EXPECT_EQ(form.window().pictures().sleepTimerButtonIcons.size(), 3);
    EXPECT_EQ(form.window().pictures().powerOffSwitchPictures.size(), 3);
    for (const QIcon& i : form.window().pictures().menuIcons) EXPECT_FALSE(i.isNull());
    EXPECT_EQ(form.window().pictures().muteNormalPicture.size(), QSize(9, 25));
    EXPECT_FALSE(form.window().pictures().idleTrayIcon.isNull());
}

}  // namespace
