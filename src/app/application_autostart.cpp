// Start with the desktop session: the items of the "Автозагрузка" menu, the autostart entry
// and the click of the autostart item.
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

#include "app/application.h"
#include "platform/autostart.h"
#include "playback/click_sound.h"
#include "playback/display_trace.h"

namespace {
QString executable() {
    return QCoreApplication::applicationFilePath();
}
}  // namespace

void Application::wireAutostart() {
    const MainWindow::Actions& a = window_->actions();
    connect(a.toggleAutostartAction, &QAction::triggered, this, &Application::toggleAutostart);
    connect(a.startHiddenAction, &QAction::triggered, this, &Application::toggleStartHidden);
    connect(a.playAtStartupAction, &QAction::triggered, this, &Application::setPlayAtStartup);
}

// The item names what a click will do.
void Application::showAutostartCommand(bool on) {
    QAction* item = window_->actions().toggleAutostartAction;
    item->setText(on ? QStringLiteral("Выключить") : QStringLiteral("Включить"));
    window_->setMenuImage(item, on ? 23 : 24);
}

void Application::syncAutostart() {
    QAction* item = window_->actions().toggleAutostartAction;
    if (settings.Portable == 1) {
        // A portable copy does not start with the session.
        showAutostartCommand(false);
        item->setEnabled(false);
        if (settings.AutoRun == 1) {
            unregisterAutostart();
            settings.AutoRun = 0;  // written with the next settings write
        }
        return;
    }
    item->setEnabled(true);
    showAutostartCommand(settings.AutoRun == 1);
}

void Application::toggleAutostart() {
    if (settings.SystemSounds == 1) playClickSound();
    if (settings.AutoRun == 1) {
        settings.AutoRun = 0;
        unregisterAutostart();
        showAutostartCommand(false);
    } else {
        if (!registerAutostart()) return;  // still off: the item and the file stay as they were
        settings.AutoRun = 1;
        showAutostartCommand(true);
    }
    writeSettings();
}

void Application::toggleStartHidden() {
    const bool hide = window_->actions().startHiddenAction->text() == QStringLiteral("Свернуть");
    window_->showStartHiddenCommand(hide);
    settings.HideStart = hide ? 1 : 0;
    writeSettings();
}

void Application::setPlayAtStartup(bool on) {
    settings.AutoRunStation = on ? 1 : 0;
    setPlayAtStartupAction(on,
                           on ? QStringLiteral("Станция вкл.") : QStringLiteral("Станция выкл."),
                           on ? QStringLiteral("При автозагрузке включится радиостанция")
                              : QStringLiteral("При автозагрузке радиостанция не включится"));
    writeSettings();
}

bool Application::registerAutostart() {
    QString error;
    const QString title = platform::programTitle(executable());
    if (platform::registerAutostart(title, executable(), ProductName, QStringLiteral("tembrola"),
                                    &error))
        return true;
    QMessageBox box(QMessageBox::Critical, QStringLiteral(" Ошибка автозагрузки!"),
                    QStringLiteral("Не удалось включить автозагрузку радио:\n") +
                        QDir::toNativeSeparators(platform::autostartEntryPath(title)) +
                        QStringLiteral("\n(") + error + QLatin1Char(')'),
                    QMessageBox::Ok, window_.get());
    traceDisplay("Box", box.windowTitle());
    box.exec();
    return false;
}

void Application::unregisterAutostart() {
    // A missing entry is no error; one that cannot be removed stays (nothing to show).
    platform::unregisterAutostart(platform::programTitle(executable()));
}

void Application::playClickSound() {
    clicksound::playResource(QStringLiteral(":/sounds/switch.wav"));
}
