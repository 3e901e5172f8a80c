// The proxy panel: fields in and out, and what the user does in them.
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "ui/main_window.h"

// Makes this window the event filter of the four text fields and the use-proxy check box, so their
// key and mouse events pass through the window's filter before the widgets handle them; buttons
// and the summary's context menu are wired by signals instead.
void MainWindow::watchProxyControls() {
    for (QLineEdit* e : {proxy_.proxyAddressEdit, proxy_.proxyPortEdit, proxy_.proxyLoginEdit,
                         proxy_.proxyPasswordEdit})
        e->installEventFilter(this);
    proxy_.useProxyCheck->installEventFilter(this);
    connect(proxy_.useProxyCheck, &QCheckBox::clicked, this, &MainWindow::useProxyCheckClicked);
    connect(proxy_.saveProxyButton, &QPushButton::clicked, this, &MainWindow::saveProxyClicked);
    connect(proxy_.cancelProxyButton, &QPushButton::clicked, this, &MainWindow::cancelProxyClicked);
    connect(proxy_.proxySummary, &QLabel::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                // The request gives a position in the label's own coordinates, so it is mapped to
                // screen coordinates before the menu pops up there.
                menus_.proxySummaryMenu->popup(proxy_.proxySummary->mapToGlobal(pos));
            });
}

// Turns filtered events of the proxy controls into signals. It returns true only for Return, Enter
// and Escape pressed in a field, which are consumed so the field never handles them; every other
// event goes on to the widget.
bool MainWindow::proxyEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == proxy_.useProxyCheck) {
        if (type == QEvent::MouseButtonRelease) emit useProxyCheckReleased();
        // Only the mouse release is reported for the check box, and the event is not consumed, so
        // the box still toggles as usual.
        return false;
    }
    // Each field names itself with an integer "tag" property; a widget without one reads as 0.
    const int field = watched->property("tag").toInt();
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The default and cancel buttons take their keys before the field sees them.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Return is swallowed even while Save is disabled, so in that case the key does
            // nothing at all.
            if (proxy_.saveProxyButton->isEnabled()) proxy_.saveProxyButton->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            proxy_.cancelProxyButton->click();
            return true;
        }
        // Any other key, with its modifiers, is reported and then still reaches the field.
        emit proxyFieldKeyPressed(field, key->key(), key->modifiers());
    } else if (type == QEvent::KeyRelease) {
        emit proxyFieldKeyReleased(field, static_cast<QKeyEvent*>(event)->key());
    } else if (type == QEvent::MouseButtonRelease) {
        emit proxyFieldMouseReleased(field);
    } else if (type == QEvent::ContextMenu && field == ProxyPassword) {
        // Only the password field reports its context menu, and the event still continues to the
        // field.
        emit proxyPasswordMenuOpened();
    }
    return false;
}

void MainWindow::showProxyPanel(bool shown) {
    areas_.proxyPanel->setVisible(shown);
    // Raising puts the panel above its sibling widgets so it is not drawn underneath them.
    if (shown) areas_.proxyPanel->raise();
}

void MainWindow::setProxyFields(const ProxyFields& f) {
    proxy_.proxyAddressEdit->setText(f.address);
    proxy_.proxyPortEdit->setText(f.port);
    proxy_.proxyLoginEdit->setText(f.login);
    proxy_.proxyPasswordEdit->setText(f.password);
    proxy_.useProxyCheck->setChecked(f.useProxy);
}

MainWindow::ProxyFields MainWindow::proxyFields() const {
    // Values come back in the order ProxyFields is filled by aggregate initialisation: address,
    // port, login, password, use flag; setProxyFields writes the same five.
    return {proxy_.proxyAddressEdit->text(), proxy_.proxyPortEdit->text(),
            proxy_.proxyLoginEdit->text(), proxy_.proxyPasswordEdit->text(),
            proxy_.useProxyCheck->isChecked()};
}

void MainWindow::setProxySaveEnabled(bool on) {
    proxy_.saveProxyButton->setEnabled(on);
}

bool MainWindow::isProxySaveEnabled() const {
    return proxy_.saveProxyButton->isEnabled();
}

void MainWindow::setProxySummaryText(const QString& text) {
    proxy_.proxySummary->setText(text);
}

void MainWindow::showProxySummary(bool shown) {
    proxy_.proxySummary->setVisible(shown);
    // The summary and the use-proxy label take turns: showing one hides the other.
    proxy_.useProxyLabel->setVisible(!shown);
}

bool MainWindow::isProxySummaryShown() const {
    // isHidden reads the label's own flag, so the answer holds even while the window itself is
    // hidden, unlike isVisible.
    return !proxy_.proxySummary->isHidden();
}

void MainWindow::focusProxyAddress() {
    proxy_.proxyAddressEdit->setFocus();
}
