#pragma once
// The main window's handling of player notifications: the codes the connection worker and
// the title reader send, turned into the title display (titleText), the station display
// (stationText), the two-line box beside the spectrum (titleBox), the tray hint and the error box
// of a failed connection; and the idle display.
#include <QByteArray>
#include <QString>

class MainWindow;

// Codes of a player notification.
enum PlayerNotificationCode {
    PN_Connecting = 0,   // a connection attempt begins; no payload
    PN_Error = 1,        // no stream could be opened; value = the engine's error code
    PN_Buffering = 2,    // value = buffered share in percent
    PN_StationName = 3,  // text = 8-bit rest of an "icy-name:" header line
    PN_Title = 7,        // text = 8-bit title
    PN_Headers = 8,      // text = the server's header block; no action of its own
};

// Handles one notification on the GUI thread (the window's message procedure for it):
// the code's own action, the tray hint, then the buffering follow-up.
void PlayerNotification(MainWindow& f, int code, long long value, const QByteArray& text);

// While titleBox shows the buffering text: the title follows stationText (run after every
// notification and after the worker's last step).
void bufferingFollowUp(MainWindow& f);

// stationText := text (the worker's station name once buffering is complete).
void setStationDisplay(MainWindow& f, const QString& text);

// The idle display: "Тишина в эфире", spectrum and play time stopped.
void showIdleDisplay(MainWindow& f);

// Text of the error box for an engine error code.
QString connectErrorText(int code);
