// The proxy panel: opening, the rules that enable saving, save and cancel, the summary and
// its copy, and the password across save, restart and read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "app/application.h"
#include "app_parts.h"

namespace {

// Builds one key event and delivers it with sendEvent, so the widget has handled it before this
// returns and no event loop has to run.
void send(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers m = Qt::NoModifier,
          const QString& text = {}) {
    QKeyEvent e(type, key, m, text);
    QCoreApplication::sendEvent(w, &e);
}

// A whole keystroke, press then release, because the panel's rules react to releases too (a
// released Delete in the password marks it edited).
void press(QWidget* w, int key, Qt::KeyboardModifiers m = Qt::NoModifier,
           const QString& text = {}) {
    send(w, QEvent::KeyPress, key, m, text);
    send(w, QEvent::KeyRelease, key, m, text);
}

// Typed as the keyboard gives it, replacing what the field holds.
void type(QLineEdit* e, const QString& text) {
    // Selecting all first makes the first key replace the old text; for an empty text a single
    // Delete clears the selection. The key code is the upper-case character, as Qt key codes for
    // letters are, while the event text keeps the real character.
    e->selectAll();
    if (text.isEmpty()) press(e, Qt::Key_Delete);
    for (const QChar c : text) press(e, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// Only a left-button release at (2, 2) is sent. QAbstractButton::click() sends no mouse events, so
// a release has to be sent by hand wherever the panel is meant to see one.
void mouseUp(QWidget* w) {
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The temporary folder lives as long as the fixture, so Settings.ini written by one Application is
// read by the next one startApp makes.
class ProxyPanel : public ::testing::Test {
public:
    QTemporaryDir dir;
    std::unique_ptr<Application> app;

    void startApp() {
        // The old Application is destroyed before the new one is built, so only one ever uses the
        // folder at a time.
        app.reset();
        app = std::make_unique<Application>(Application::Creation::FormOnly);
        app->settingsContext.exeFolder = dir.path();
        app->settingsContext.documentsFolder = dir.path() + QStringLiteral("/Documents");
        app->start();
    }
    void SetUp() override { startApp(); }

    QLineEdit* address() { return part<QLineEdit>(*app, "proxyAddressEdit"); }
    QLineEdit* port() { return part<QLineEdit>(*app, "proxyPortEdit"); }
    QLineEdit* login() { return part<QLineEdit>(*app, "proxyLoginEdit"); }
    QLineEdit* password() { return part<QLineEdit>(*app, "proxyPasswordEdit"); }
    QCheckBox* useProxy() { return part<QCheckBox>(*app, "useProxyCheck"); }
    QPushButton* save() { return part<QPushButton>(*app, "saveProxyButton"); }
    QWidget* panel() { return part<QWidget>(*app, "proxyPanel"); }
    QLabel* summary() { return part<QLabel>(*app, "proxySummary"); }
    QLabel* useLabel() { return part<QLabel>(*app, "useProxyLabel"); }

    void open() { app->window().actions().openProxySettingsAction->trigger(); }
    // Opens the panel, types the fields given (null: left alone) and saves.
    void enter(const char* addr, const char* prt, const char* lgn, const char* pw, bool use) {
        open();
        if (addr) type(address(), QString::fromUtf8(addr));
        if (prt) type(port(), QString::fromUtf8(prt));
        if (lgn) type(login(), QString::fromUtf8(lgn));
        if (pw) type(password(), QString::fromUtf8(pw));
        // The release comes before the click because only a release on the check box enables
        // saving (see "the check box released"); click() alone toggles it without one.
        if (useProxy()->isChecked() != use) {
            mouseUp(useProxy());
            useProxy()->click();
        }
        // A failed ASSERT here returns only from this helper; the calling test goes on.
        ASSERT_TRUE(save()->isEnabled());
        save()->click();
    }
    QByteArray passwordLine() const {
        QFile f(dir.path() + QStringLiteral("/Settings.ini"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        // Index 10 is the eleventh line of the file. An unreadable file or a shorter one gives an
        // empty array, which no startsWith check passes.
        return f.readAll().split('\n').value(10);
    }
};

}  // namespace

TEST_F(ProxyPanel, OpeningFillsTheFieldsFromTheSettingsWithTheWindowShown) {
    // The settings are written straight into memory before the panel opens, and the window is
    // hidden, so opening must both show the window and copy these values into the fields.
    app->settings.AdressProxy = QStringLiteral("127.0.0.1");
    app->settings.PortProxy = QStringLiteral("3128");
    app->settings.LoginProxy = QStringLiteral("user");
    app->settings.PasswordProxy = QByteArray("secret");
    app->settings.UseProxy = 1;
    app->hideOrShow();
    ASSERT_FALSE(app->windowShown());
    open();
    EXPECT_TRUE(app->windowShown());
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(address()->text(), "127.0.0.1");
    EXPECT_EQ(port()->text(), "3128");
    EXPECT_EQ(login()->text(), "user");
    EXPECT_EQ(password()->text(), "******");  // never the password itself
    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(useProxy()->isChecked());
    EXPECT_TRUE(summary()->isVisible());
    // The mask has one asterisk per character: "secret" gives six.
    EXPECT_EQ(summary()->text(), "user:******@127.0.0.1:3128");
    EXPECT_FALSE(save()->isEnabled());
    EXPECT_EQ(app->window().focusWidget(), address());
}

TEST_F(ProxyPanel, WhatEnablesSavingAndMarksThePasswordEdited) {
    struct Case {
        const char* what;
        std::function<void(ProxyPanel&)> act;
        bool enabled, passwordEdited;
    };
    const std::vector<Case> cases = {
        {"a letter in the address", [](ProxyPanel& t) { press(t.address(), Qt::Key_A, {}, "a"); },
         true, false},
        {"a letter in the password", [](ProxyPanel& t) { press(t.password(), Qt::Key_A, {}, "a"); },
         true, true},
        {"Ctrl held while saving is off",
         [](ProxyPanel& t) { press(t.password(), Qt::Key_V, Qt::ControlModifier); }, false, false},
        {"Alt held while saving is off",
         [](ProxyPanel& t) { press(t.login(), Qt::Key_X, Qt::AltModifier); }, false, false},
        {"Enter while saving is off", [](ProxyPanel& t) { press(t.port(), Qt::Key_Return); }, false,
         false},
        {"Delete released in the password",
         [](ProxyPanel& t) { send(t.password(), QEvent::KeyRelease, Qt::Key_Delete); }, true, true},
        {"a click in an unchanged address", [](ProxyPanel& t) { mouseUp(t.address()); }, false,
         false},
        {"a click in a changed port",
         [](ProxyPanel& t) {
             t.port()->setText("8080");
             mouseUp(t.port());
         },
         true, false},
        {"the password field's menu",
         [](ProxyPanel& t) {
             // The line edit's context menu runs modally inside sendEvent, so this timer fires
             // within that nested loop and closes the popup; without it the test would hang.
             QTimer::singleShot(50, [] {
                 if (QWidget* m = QApplication::activePopupWidget()) m->close();
             });
             QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), t.password()->mapToGlobal(QPoint(2, 2)));
             QCoreApplication::sendEvent(t.password(), &e);
         },
         true, true},
        {"the check box released", [](ProxyPanel& t) { mouseUp(t.useProxy()); }, true, false},
    };
    // Each case starts from a freshly opened panel, and the Esc checks below prove nothing carries
    // over into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        c.act(*this);
        EXPECT_EQ(save()->isEnabled(), c.enabled);
        EXPECT_EQ(app->passwordEdited(), c.passwordEdited);
        // Esc closes the panel without a change, ready for the next case.
        press(address(), Qt::Key_Escape);
        EXPECT_FALSE(panel()->isVisible());
        EXPECT_FALSE(save()->isEnabled());
        EXPECT_FALSE(app->passwordEdited());
    }
}

TEST_F(ProxyPanel, SaveHandsTheProxyOverAndStoresThePasswordScrambled) {
    // The password holds '@', ':' and a space, to show that proxyText passes them through
    // unchanged rather than splitting on them.
    enter("127.0.0.1", "3128", "user", "p@ss:w rd", true);
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_FALSE(save()->isEnabled());
    EXPECT_EQ(app->settings.UseProxy, 1);
    EXPECT_EQ(app->proxyText(false), "user:p@ss:w rd@127.0.0.1:3128");
    // The nine characters of "p@ss:w rd" become nine asterisks.
    EXPECT_EQ(summary()->text(), "user:*********@127.0.0.1:3128");
    // In the closed panel, the text stands where the caption stood.
    EXPECT_FALSE(summary()->isHidden());
    EXPECT_TRUE(useLabel()->isHidden());
    const QByteArray line = passwordLine();
    EXPECT_TRUE(line.startsWith("PasswordProxy="));
    EXPECT_FALSE(line.contains("p@ss"));
    // "Копировать" puts the masked text on the clipboard.
    app->window().actions().copyProxySettingsAction->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "user:*********@127.0.0.1:3128");

    // Saving with the asterisks untouched keeps the line byte for byte.
    enter("127.0.0.2", nullptr, nullptr, nullptr, true);
    EXPECT_EQ(passwordLine(), line);
    EXPECT_EQ(app->proxyText(false), "user:p@ss:w rd@127.0.0.2:3128");

    // A login of another length without a new password keeps the plain password.
    enter(nullptr, nullptr, "longer-login", nullptr, true);
    EXPECT_EQ(app->proxyText(false), "longer-login:p@ss:w rd@127.0.0.2:3128");
    // The new Application reads the same Settings.ini, so the password comes back unscrambled from
    // the file line checked above.
    startApp();  // restart: the password comes back from the file
    EXPECT_EQ(app->proxyText(false), "longer-login:p@ss:w rd@127.0.0.2:3128");
    EXPECT_EQ(app->settings.UseProxy, 1);

    // Without a login the engine gets address and port only.
    enter(nullptr, nullptr, "", nullptr, true);
    EXPECT_EQ(app->proxyText(false), "127.0.0.2:3128");
}

TEST_F(ProxyPanel, EmptyAddressPortAndLoginSwitchTheProxyOff) {
    enter("10.0.0.1", "8080", nullptr, nullptr, true);
    // Even with use passed as true, emptying address, port and login together turns UseProxy to 0.
    enter("", "", "", nullptr, true);
    EXPECT_EQ(app->settings.UseProxy, 0);
    EXPECT_FALSE(useProxy()->isChecked());
    EXPECT_TRUE(summary()->text().isEmpty());
    EXPECT_FALSE(useLabel()->isHidden());
    EXPECT_TRUE(summary()->isHidden());
}

TEST_F(ProxyPanel, CancelPutsTheSettingsBackAndEnterSavesOnlyWhenEnabled) {
    // Saved with the proxy switched off, so the click below checks the box and Esc has to uncheck
    // it again.
    enter("10.0.0.1", "8080", "me", "pw", false);
    open();
    type(address(), "192.168.1.1");
    type(login(), "other");
    useProxy()->click();
    // Esc is pressed in the port field, not the address field, to show that cancelling works from
    // any field.
    press(port(), Qt::Key_Escape);
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(address()->text(), "10.0.0.1");
    EXPECT_EQ(login()->text(), "me");
    EXPECT_FALSE(useProxy()->isChecked());
    EXPECT_EQ(app->settings.AdressProxy, "10.0.0.1");

    open();
    // Return saves only while the save button is enabled; after the panel was just opened, nothing
    // has changed yet.
    press(port(), Qt::Key_Return);  // nothing to save yet
    EXPECT_TRUE(panel()->isVisible());
    type(port(), "3128");
    // After the port changes, the same key saves and closes the panel, and the stored password
    // "pw" is used in the proxy text.
    press(port(), Qt::Key_Return);
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(app->settings.PortProxy, "3128");
    EXPECT_EQ(app->proxyText(false), "me:pw@10.0.0.1:3128");
}
