// The proxy panel: filled from the settings, the rules that enable saving, save and cancel,
// the summary beside the check box; the proxy handed to the player; the password's
// scrambling for Settings.ini.
#include <QAction>

#include "app/application.h"
#include "platform/codepage.h"
#include "platform/proxy_password.h"

namespace {

QString plainPassword(const Settings& s) {
    // The stored bytes are undone with the login's length, then turned from the ANSI code page
    // into text.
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

bool Application::proxyPanelVisible() const {
    return window_->isProxyPanelShown();
}

void Application::fillProxyPanel() {
    // The password itself never goes into the field: as many asterisks as it has bytes.
    passwordPlaceholder_ = QString(settings.PasswordProxy.size(), QLatin1Char('*'));
    window_->setProxyFields({settings.AdressProxy, settings.PortProxy, settings.LoginProxy,
                             passwordPlaceholder_, settings.UseProxy == 1});
    refreshProxySummary();
    window_->showProxySummary(settings.UseProxy == 1);
    window_->focusProxyAddress();
}

void Application::onProxyFieldKeyPressed(int field, int key, Qt::KeyboardModifiers modifiers) {
    // While saving is still disabled, Enter and Ctrl or Alt combinations such as Ctrl+C do not
    // count as edits.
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
    const bool differs = (field == MainWindow::ProxyAddress && f.address != settings.AdressProxy) ||
                         (field == MainWindow::ProxyPort && f.port != settings.PortProxy) ||
                         (field == MainWindow::ProxyLogin && f.login != settings.LoginProxy);
    if (differs) window_->setProxySaveEnabled(true);
}

void Application::saveProxy() {
    const MainWindow::ProxyFields f = window_->proxyFields();
    const int oldLoginLength = static_cast<int>(settings.LoginProxy.size());
    // The limits cut over-long input: a 20-character address keeps its first 15 characters, and a
    // port keeps 5.
    settings.AdressProxy = f.address.left(15);
    settings.PortProxy = f.port.left(5);
    settings.LoginProxy = f.login.left(255);
    const int loginLength = static_cast<int>(settings.LoginProxy.size());
    // The field still holding the asterisks it was filled with keeps the password, however
    // it was touched; anything else is the new password.
    if (f.password != passwordPlaceholder_) {
        settingsFileState.PasswordProxyChanged = true;
        settings.PasswordProxy =
            proxypassword::xorWithLoginLength(codepage::toAnsi(f.password.left(255)), loginLength);
    } else if (loginLength % 256 != oldLoginLength % 256 && !settings.PasswordProxy.isEmpty()) {
        // The in-memory form follows the login's length: the same password, new form.
        settingsFileState.PasswordProxyChanged = true;
        // This runs only when the login length changed modulo 256, as from 3 to 5 but not from 3
        // to 259. The inner call with the old length restores the plain bytes, and the outer call
        // applies the new length.
        settings.PasswordProxy = proxypassword::xorWithLoginLength(
            proxypassword::xorWithLoginLength(settings.PasswordProxy, oldLoginLength), loginLength);
    }
    settings.UseProxy = f.useProxy ? 1 : 0;
    // applyProxy runs before writeSettings because it can reset UseProxy to 0, and the file should
    // get that value.
    applyProxy();
    writeSettings();
    refreshProxySummary();
    window_->setProxySaveEnabled(false);
    window_->showProxyPanel(false);
    passwordEdited_ = false;
}

void Application::cancelProxy() {
    // The fields start from their current values, so anything not assigned below stays as the
    // window shows it.
    MainWindow::ProxyFields f = window_->proxyFields();
    f.address = settings.AdressProxy;
    f.port = settings.PortProxy;
    f.login = settings.LoginProxy;
    f.useProxy = settings.UseProxy == 1;
    window_->setProxyFields(f);
    window_->setProxySaveEnabled(false);
    window_->showProxyPanel(false);
    passwordEdited_ = false;
}

QString Application::proxyText(bool masked) const {
    const QString address = settings.AdressProxy + QLatin1Char(':') + settings.PortProxy;
    if (settings.LoginProxy.isEmpty()) return address;
    // The masked form shows one asterisk per stored byte instead of the decoded password.
    const QString password =
        masked ? QString(settings.PasswordProxy.size(), QLatin1Char('*')) : plainPassword(settings);
    return settings.LoginProxy + QLatin1Char(':') + password + QLatin1Char('@') + address;
}

void Application::applyProxy() {
    const QString text = proxyText(false);
    // The proxy is passed on only while it is switched on; an empty array means direct
    // connections.
    player_.setProxy(settings.UseProxy == 1 ? text.toUtf8() : QByteArray());
    // ":" appears only when address, port and login are all empty, since a login would add "@" and
    // more.
    if (text == QLatin1String(":")) {
        // Nothing to go through: direct connections, whatever the box said.
        window_->setProxySummaryText(QString());
        settings.UseProxy = 0;
        MainWindow::ProxyFields f = window_->proxyFields();
        f.useProxy = false;
        window_->setProxyFields(f);
        player_.setProxy(QByteArray());
    }
}

void Application::refreshProxySummary() {
    const MainWindow::ProxyFields f = window_->proxyFields();
    const QString address = f.address + QLatin1Char(':') + f.port;
    // The summary is built from the panel's fields, not from the settings, so it shows unsaved
    // edits, with one asterisk per character in the password field.
    const QString text = f.login.isEmpty() ? address
                                           : f.login + QLatin1Char(':') +
                                                 QString(f.password.size(), QLatin1Char('*')) +
                                                 QLatin1Char('@') + address;
    // A ":" leaves the previous summary text as it was; the line below shows it only while the box
    // is ticked and the text is not empty.
    if (text != QLatin1String(":")) window_->setProxySummaryText(text);
    window_->showProxySummary(f.useProxy && !window_->proxySummaryText().isEmpty());
}

QByteArray Application::scramblePassword(const QByteArray& plain) {
    // Both directions call the same function with the same key from this computer.
    return proxypassword::scrambleText(plain, proxypassword::computerKey());
}

QByteArray Application::unscramblePassword(const QByteArray& scrambled) {
    return proxypassword::scrambleText(scrambled, proxypassword::computerKey());
}
