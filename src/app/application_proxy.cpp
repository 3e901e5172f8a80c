// The proxy panel: filled from the settings, the rules that enable saving, save and cancel,
// the summary beside the check box; the proxy handed to the player; the password's
// scrambling for Settings.ini.
#include <QAction>

#include "app/application.h"
#include "platform/codepage.h"
#include "platform/proxy_password.h"

namespace {

QString plainPassword(const TSettings& s) {
    return codepage::fromAnsi(
        proxypassword::xorWithLoginLength(s.PasswordProxy, static_cast<int>(s.LoginProxy.size())));
}

}  // namespace

void Application::wireProxy() {
    MainWindow* w = window_.get();
    connect(w->actions().openProxySettingsAction, &QAction::triggered, this,
            &Application::openProxySettings);
    connect(w, &MainWindow::saveProxyClicked, this, &Application::saveProxy);
    connect(w, &MainWindow::cancelProxyClicked, this, &Application::cancelProxy);
    connect(w, &MainWindow::proxyFieldKeyPressed, this, &Application::onProxyFieldKeyPressed);
    connect(w, &MainWindow::proxyFieldKeyReleased, this, &Application::onProxyFieldKeyReleased);
    connect(w, &MainWindow::proxyFieldMouseReleased, this, &Application::onProxyFieldMouseReleased);
    connect(w, &MainWindow::proxyPasswordMenuOpened, this, [this] {
        passwordEdited_ = true;
        window_->setProxySaveEnabled(true);
    });
    connect(w, &MainWindow::useProxyCheckReleased, this,
            [this] { window_->setProxySaveEnabled(true); });
    connect(w, &MainWindow::useProxyCheckClicked, this, [this] {
        refreshProxySummary();
        window_->focusProxyAddress();
    });
    // Every stream opened after the output opens goes through the proxy of the settings.
    connect(&player_, &Player::outputOpened, this, &Application::applyProxy);
}

void Application::openProxySettings() {
    if (!windowShown_) hideOrShow();
    window_->showProxyPanel(true);
    fillProxyPanel();
}

bool Application::panel2Visible() const {
    return window_->isProxyPanelShown();
}

void Application::fillProxyPanel() {
    // The password itself never goes into the field: as many asterisks as it has bytes.
    passwordPlaceholder_ = QString(Settings.PasswordProxy.size(), QLatin1Char('*'));
    window_->setProxyFields({Settings.AdressProxy, Settings.PortProxy, Settings.LoginProxy,
                             passwordPlaceholder_, Settings.UseProxy == 1});
    refreshProxySummary();
    window_->showProxySummary(Settings.UseProxy == 1);
    window_->focusProxyAddress();
}

void Application::onProxyFieldKeyPressed(int field, int key, Qt::KeyboardModifiers modifiers) {
    if (!window_->isProxySaveEnabled() && (key == Qt::Key_Return || key == Qt::Key_Enter ||
                                           (modifiers & (Qt::ControlModifier | Qt::AltModifier))))
        return;
    window_->setProxySaveEnabled(true);
    if (field == MainWindow::ProxyPassword) passwordEdited_ = true;
}

void Application::onProxyFieldKeyReleased(int field, int key) {
    if (key != Qt::Key_Delete) return;
    if (field == MainWindow::ProxyPassword) passwordEdited_ = true;
    window_->setProxySaveEnabled(true);
}

void Application::onProxyFieldMouseReleased(int field) {
    const MainWindow::ProxyFields f = window_->proxyFields();
    const bool differs = (field == MainWindow::ProxyAddress && f.address != Settings.AdressProxy) ||
                         (field == MainWindow::ProxyPort && f.port != Settings.PortProxy) ||
                         (field == MainWindow::ProxyLogin && f.login != Settings.LoginProxy);
    if (differs) window_->setProxySaveEnabled(true);
}

void Application::saveProxy() {
    const MainWindow::ProxyFields f = window_->proxyFields();
    const int oldLoginLength = static_cast<int>(Settings.LoginProxy.size());
    Settings.AdressProxy = f.address.left(15);
    Settings.PortProxy = f.port.left(5);
    Settings.LoginProxy = f.login.left(255);
    const int loginLength = static_cast<int>(Settings.LoginProxy.size());
    // The field still holding the asterisks it was filled with keeps the password, however
    // it was touched; anything else is the new password.
    if (f.password != passwordPlaceholder_) {
        settingsFileState.PasswordProxyChanged = true;
        Settings.PasswordProxy =
            proxypassword::xorWithLoginLength(codepage::toAnsi(f.password.left(255)), loginLength);
    } else if (loginLength % 256 != oldLoginLength % 256 && !Settings.PasswordProxy.isEmpty()) {
        // The in-memory form follows the login's length: the same password, new form.
        settingsFileState.PasswordProxyChanged = true;
        Settings.PasswordProxy = proxypassword::xorWithLoginLength(
            proxypassword::xorWithLoginLength(Settings.PasswordProxy, oldLoginLength), loginLength);
    }
    Settings.UseProxy = f.useProxy ? 1 : 0;
    applyProxy();
    writeSettings();
    refreshProxySummary();
    window_->setProxySaveEnabled(false);
    window_->showProxyPanel(false);
    passwordEdited_ = false;
}

void Application::cancelProxy() {
    MainWindow::ProxyFields f = window_->proxyFields();
    f.address = Settings.AdressProxy;
    f.port = Settings.PortProxy;
    f.login = Settings.LoginProxy;
    f.useProxy = Settings.UseProxy == 1;
    window_->setProxyFields(f);
    window_->setProxySaveEnabled(false);
    window_->showProxyPanel(false);
    passwordEdited_ = false;
}

QString Application::proxyText(bool masked) const {
    const QString address = Settings.AdressProxy + QLatin1Char(':') + Settings.PortProxy;
    if (Settings.LoginProxy.isEmpty()) return address;
    const QString password =
        masked ? QString(Settings.PasswordProxy.size(), QLatin1Char('*')) : plainPassword(Settings);
    return Settings.LoginProxy + QLatin1Char(':') + password + QLatin1Char('@') + address;
}

void Application::applyProxy() {
    const QString text = proxyText(false);
    player_.setProxy(Settings.UseProxy == 1 ? text.toUtf8() : QByteArray());
    if (text == QLatin1String(":")) {
        // Nothing to go through: direct connections, whatever the box said.
        window_->setProxySummaryText(QString());
        Settings.UseProxy = 0;
        MainWindow::ProxyFields f = window_->proxyFields();
        f.useProxy = false;
        window_->setProxyFields(f);
        player_.setProxy(QByteArray());
    }
}

void Application::refreshProxySummary() {
    const MainWindow::ProxyFields f = window_->proxyFields();
    const QString address = f.address + QLatin1Char(':') + f.port;
    const QString text = f.login.isEmpty() ? address
                                           : f.login + QLatin1Char(':') +
                                                 QString(f.password.size(), QLatin1Char('*')) +
                                                 QLatin1Char('@') + address;
    if (text != QLatin1String(":")) window_->setProxySummaryText(text);
    window_->showProxySummary(f.useProxy && !window_->proxySummaryText().isEmpty());
}

QByteArray Application::scramblePassword(const QByteArray& plain) {
    return proxypassword::scrambleText(plain, proxypassword::computerKey());
}

QByteArray Application::unscramblePassword(const QByteArray& scrambled) {
    return proxypassword::scrambleText(scrambled, proxypassword::computerKey());
}
