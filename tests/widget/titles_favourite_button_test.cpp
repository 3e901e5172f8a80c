// The favourites button's pictures, right-click menu and focus hand-back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPixmap>

#include "titles/favourite_button.h"

using namespace titles;

namespace {

// A plain 8×8 icon of one colour. Two such icons differ by cache key, which is what the test
// compares.
QIcon Solid(Qt::GlobalColor c) {
    QPixmap p(8, 8);
    p.fill(c);
    return QIcon(p);
}

QMouseEvent Mouse(QEvent::Type type, Qt::MouseButton button) {
    const QPointF at(3, 3);
    // A release reports no buttons held, as a real one does; a press reports the pressed button.
    return QMouseEvent(type, at, at, button,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
}

}  // namespace

TEST(TitlesFavouriteButton, PicturesMenuAndFocus) {
    QWidget window;
    auto* button = new QPushButton(&window);
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    int focused = 0, copyDisabled = 0, clicks = 0;
    const QIcon normal = Solid(Qt::red), hovered = Solid(Qt::blue);
    // Installed with the normal and hover icons, the menu for right presses, a call counted after
    // a click, and one that disables copying.
    InstallFavouriteButtonBehaviour(
        button, {{normal, hovered}, &menu, [&] { ++focused; }, [&] { ++copyDisabled; }});
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();

    // The button never takes focus itself.
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button->icon().cacheKey(), normal.cacheKey());
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(button->icon().cacheKey(), hovered.cacheKey());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_EQ(button->icon().cacheKey(), normal.cacheKey());

    // A right press disables copying and shows the menu instead of counting as a click.
    QMouseEvent right = Mouse(QEvent::MouseButtonPress, Qt::RightButton);
    QCoreApplication::sendEvent(button, &right);
    EXPECT_EQ(copyDisabled, 1);
    EXPECT_TRUE(menu.isVisible());
    menu.close();

    QMouseEvent press = Mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    QMouseEvent release = Mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
    QCoreApplication::sendEvent(button, &press);
    QCoreApplication::sendEvent(button, &release);
    // Posted events are delivered before checking, so a hand-back that runs after the click is
    // counted too.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(focused, 1);
    EXPECT_FALSE(button->hasFocus());
}
