#pragma once
// The program's own pictures, painted in code in one small consistent style (warm orange
// accent, dark grey outlines, 16 px menu glyphs): menu images, tray icon and its animation
// frames, station logos, button glyphs, the mute button and the power-off switch.
#include <QIcon>
#include <QList>
#include <QPixmap>

namespace pictures {
QList<QIcon> trayFrames();    // trayAnimationFrames: tray animation frames (8)
QList<QIcon> menuImages();    // menuIcons: menu pictures, indices 0..25
QList<QIcon> stationLogos();  // stationLogos: button 14 normal/highlighted, 16 normal/highlighted
QList<QIcon> favouriteGlyphs();   // addFavouriteIcons: favourites button normal, hover
QList<QIcon> sleepTimerGlyphs();  // sleepTimerButtonIcons: sleep-timer switch off, on, hover
QList<QIcon> powerOffPictures();  // powerOffSwitchPictures: power-off switch off, on, hover
QIcon trayIcon();                 // idle tray icon and window icon
QPixmap muteButton(int look);     // mute button 9 x 25, 0 normal, 1 pressed, 2 hover
}  // namespace pictures
