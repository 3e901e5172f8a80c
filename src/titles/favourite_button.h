#pragma once
// Mouse behaviour of the favourites button favouriteButton: image 1 of its picture list while the
// pointer is over it and image 0 otherwise; releasing any mouse button gives the focus back
// to the window (bringToFrontUnfocused) instead of the button; the right button disables the copy
// command and opens the popup menu at the pressed point.
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QPushButton>
#include <functional>

namespace titles {

struct FavouriteButtonActions {
    QList<QIcon> images;                // addFavouriteIcons: 0 normal, 1 hovered
    QMenu* popup = nullptr;             // mainMenu
    std::function<void()> focusWindow;  // bringToFrontUnfocused()
    std::function<void()> disableCopy;  // disableCopyTitle()
};

// Installs the behaviour on the button; it lasts as long as the button.
void InstallFavouriteButtonBehaviour(QPushButton* button, FavouriteButtonActions actions);

}  // namespace titles
