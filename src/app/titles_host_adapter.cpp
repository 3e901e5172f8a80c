/*
 * Implements the titles host by forwarding each query and command to the part of the application
 * that owns it. Settings, the data folder and the system version come from the application; the
 * track title and play time go to the player; the mute flags go to the volume part; menu items,
 * buttons and captions go to the main window. The adapter keeps no state besides its reference to
 * the application. Reload errors and yes/no questions appear as message boxes parented to the main
 * window.
 */
#include "app/titles_host_adapter.h"

#include <QMessageBox>

#include "app/application.h"
#include "platform/open_file.h"
#include "ui/display_texts.h"

QString ApplicationTitlesHost::dataFolder() const {
    return app_.dataFolder();
}
Settings& ApplicationTitlesHost::settings() {
    return app_.settings;
}
QString ApplicationTitlesHost::systemVersion() const {
    return app_.systemVersion;
}
QString ApplicationTitlesHost::trackTitle() const {
    return app_.player().trackTitle();
}
QString ApplicationTitlesHost::shownTitle() const {
    return app_.window().titleText();
}
bool ApplicationTitlesHost::stationJustStarted() const {
    return app_.player().stationJustStarted();
}
bool ApplicationTitlesHost::muted() const {
    return app_.volume().muted();
}
bool ApplicationTitlesHost::autoMuted() const {
    return app_.volume().autoMuted();
}
void ApplicationTitlesHost::setAutoMuted(bool on) {
    app_.volume().setAutoMuted(on);
}
void ApplicationTitlesHost::setUnmuteAtOnce(bool on) {
    app_.volume().setUnmuteAtOnce(on);
}
void ApplicationTitlesHost::setExcludedTitle(bool) {
    // The application asks isExcludedTitle() whenever it needs the answer.
}
void ApplicationTitlesHost::setHistorySettingChanged(bool on) {
    app_.settingsFileState.HistorySettingChanged = on;
}

void ApplicationTitlesHost::muteToggle() {
    // The mute command's own action, also while its menu item is disabled.
    app_.volume().toggleMute();
}
void ApplicationTitlesHost::openAsText(const QString& path) {
    platform::openInTextEditor(path);
}
void ApplicationTitlesHost::writeSettings() {
    app_.writeSettings();
}
// A failed reload is caught here and shown in a critical box titled with the product name, so the
// caller never sees the exception.
void ApplicationTitlesHost::updateSettings() {
    try {
        ::reloadSettings(app_, app_.settings, app_.settingsFileState, app_.readContext());
    } catch (const SettingsIoError& e) {
        QMessageBox::critical(&app_.window(), app_.ProductName, e.message());
    }
}
void ApplicationTitlesHost::disableCopyCommand() {
    app_.window().setCopyTitleEnabled(false);
}

void ApplicationTitlesHost::setFavouriteButtonEnabled(bool on) {
    app_.window().setFavouriteEnabled(on);
}
void ApplicationTitlesHost::setPlayTimeRunning(bool on) {
    app_.player().setPlayTimeRunning(on);
}
void ApplicationTitlesHost::resetPlayTimeCaption() {
    app_.window().showPlayTime(display::PlayTimeZero);
}
void ApplicationTitlesHost::setHistoryItemChecked(bool on) {
    QAction* item = app_.window().actions().keepHistoryAction;
    const QSignalBlocker block(item);  // a programmatic re-check is no user command
    item->setChecked(on);
}
void ApplicationTitlesHost::setHistoryItemImage(int menuIconIndex) {
    app_.window().setMenuImage(app_.window().actions().keepHistoryAction, menuIconIndex);
}
bool ApplicationTitlesHost::askYesNo(const QString& caption, const QString& text) {
    // A lone CR breaks the line in the message text; Qt breaks lines at LF.
    QString shown = text;
    // CRLF pairs are replaced before lone CRs so that each pair becomes one LF: "a\r\nb" turns
    // into "a\nb", not "a\n\nb".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Warning, caption, shown, QMessageBox::Yes | QMessageBox::No,
                    &app_.window());
    // With No as the default, pressing Enter declines.
    box.setDefaultButton(QMessageBox::No);
    // Only an explicit Yes returns true; No or closing the box gives false.
    return box.exec() == QMessageBox::Yes;
}
