// The question a second copy asks before it goes on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include "app/entry.h"
#include "app/qt_translations.h"

namespace {

// Once the box is up, checks it and presses `key` on it.
void answerWith(int key, QString* title, QString* text, QMessageBox::Icon* icon,
                QString* defaultButton) {
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            answerWith(key, title, text, icon, defaultButton);  // not up yet
            return;
        }
        *title = box->windowTitle();
        *text = box->text();
        *icon = box->icon();
        QAbstractButton* def = box->defaultButton();
        *defaultButton = !def                                          ? QString("none")
                         : box->standardButton(def) == QMessageBox::No ? QString("No")
                                                                       : QString("other");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    });
}

}  // namespace

TEST(AnotherCopyQuestion, EnterAndEscapeAnswerNo) {
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        QString title, text, def;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        answerWith(key, &title, &text, &icon, &def);
        EXPECT_FALSE(askToStartAnotherCopy());
        EXPECT_EQ(title, " Внимание!");
        EXPECT_EQ(text, "Одна или несколько копий\nпрограммы уже работают.\nЗапустить ещё одну?");
        EXPECT_EQ(icon, QMessageBox::Warning);
        EXPECT_EQ(def, "No");
    }
}

// On a Russian desktop Qt's own button texts are Russian as well.
TEST(AnotherCopyQuestion, RussianDesktopGetsRussianButtons) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ASSERT_TRUE(installQtTranslations()) << "Qt's translations (qt6-translations-l10n) missing";
    auto box = makeAnotherCopyQuestion();
    const auto caption = [&](QMessageBox::StandardButton b) {
        return box->button(b) ? box->button(b)->text().remove(QLatin1Char('&')) : QString();
    };
    EXPECT_EQ(caption(QMessageBox::Yes), QStringLiteral("Да"));
    EXPECT_EQ(caption(QMessageBox::No), QStringLiteral("Нет"));
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    QLocale::setDefault(before);
}
