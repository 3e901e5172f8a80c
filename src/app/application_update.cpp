// The update check and the commands of "О программе": manual, home page, download.
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include "app/application.h"
#include "platform/codepage.h"
#include "platform/manual_file.h"
#include "platform/open_file.h"
#include "platform/proxy_password.h"
#include "platform/update_check.h"
#include "ui/hints.h"
#include "web_addresses.h"

void Application::wireUpdate() {
    updateServer = QStringLiteral(TEMBROLA_UPDATE_SERVER);
    openInBrowser = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    updateChecker_ = std::make_unique<update::UpdateChecker>();
    connect(updateChecker_.get(), &update::UpdateChecker::finished, this,
            &Application::onUpdateChecked);
    const MainWindow::Actions& a = window_->actions();
    // Each opening of "О программе" checks again.
    connect(a.aboutMenuAction->menu(), &QMenu::aboutToShow, this, &Application::checkForUpdate);
    connect(a.openManualAction, &QAction::triggered, this, &Application::openManual);
    connect(a.openHomePageAction, &QAction::triggered, this, &Application::openHomePage);
    connect(a.downloadUpdateAction, &QAction::triggered, this, &Application::downloadUpdate);
    setHomeSite(QStringLiteral(TEMBROLA_HOME_SITE));
}

void Application::setHomeSite(const QString& site) {
    homeSite_ = site;
    QAction* item = window_->actions().openHomePageAction;
    hints::setHint(item, site.isEmpty() ? QString() : site + update::kProgramPagePath);
    item->setEnabled(!site.isEmpty());
}

void Application::checkForUpdate() {
    if (updateServer.isEmpty()) return;
    // The worker gets its own copy of the proxy, taken here on the GUI thread.
    update::HttpProxy proxy;
    proxy.use = settings.UseProxy == 1;
    proxy.address = settings.AdressProxy;
    proxy.port = settings.PortProxy;
    proxy.login = settings.LoginProxy;
    proxy.password = codepage::fromAnsi(
                         proxypassword::xorWithLoginLength(
                             settings.PasswordProxy, static_cast<int>(settings.LoginProxy.size())))
                         .toUtf8();
    updateChecker_->check(updateServer, proxy);
}

void Application::onUpdateChecked(quint64 check, const QString& version) {
    // A check started later has already spoken: an earlier one that ends after it is stale.
    if (check < updateApplied_) return;
    updateApplied_ = check;
    serverVersion_ = version;
    const bool newer = update::isNewerVersion(ProgramVersion, version);
    window_->setWindowTitle(ProductName + QLatin1Char(' ') + ProgramVersion +
                            (newer ? QStringLiteral("/ new ") + version : QString()));
    // A web page instead of the version file offers the download all the same.
    showUpdateAvailable(newer || update::isWebPage(version));
}

void Application::showUpdateAvailable(bool available) {
    QAction* a = window_->actions().downloadUpdateAction;
    a->setEnabled(available);
    window_->setMenuImage(a, available ? 8 : 9);
}

void Application::openManual() {
    const manual::Manual m = manual::locate(executableFolder(readContext()));
    if (!m.file.isEmpty()) platform::openWithDefaultApplication(m.file, m.mimeType);
}

void Application::openHomePage() {
    if (!homeSite_.isEmpty()) openInBrowser(homeSite_ + update::kProgramPagePath);
}

void Application::downloadUpdate() {
    const QString link = update::downloadLink(updateServer, serverVersion_, settings.Portable == 1);
    openInBrowser(updateServer + update::kProgramPagePath);
    openInBrowser(link);
    if (!isIdle()) StationPresets::writeResumeMarker(dataFolder(), player_.station());
    // exit(), not quit(): the window answers a close request by hiding into the tray.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
