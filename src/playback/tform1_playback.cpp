// The main window's steps that belong to the station road: the window's lifecycle calls
// these members; each hands over to the road's own functions.
#include "app/tform1.h"
#include "playback/gui_link.h"
#include "playback/playback.h"
#include "stations/station_buttons.h"
#include "titles/player_notification.h"

// The road's handlers are connected by the first of these steps the creation runs (once).
void TForm1::SetRadioVolNum() {
    installPlayback(*this);
    ::SetRadioVolNum(*this);
}

void TForm1::bufferHint() {
    installPlayback(*this);
    ::bufferHint(*this);
}

void TForm1::enterFullBuffer() {
    installPlayback(*this);
    ::enterFullBuffer(*this);
}

void TForm1::ReadCfgStBtn() {
    installPlayback(*this);
    ::ReadCfgStBtn(*this);
}

void TForm1::BitmapOnSB14() {
    ::BitmapOnSB14(*this);
}
void TForm1::BitmapOnSB16() {
    ::BitmapOnSB16(*this);
}
int TForm1::ReadBtnPlay() {
    return ::ReadBtnPlay(*this);
}
void TForm1::WriteBtnPlay() {
    ::WriteBtnPlay(*this);
}
void TForm1::playSB() {
    ::playSB(*this);
}
void TForm1::ComBackFontColor() {
    ::ComBackFontColor(*this);
}
void TForm1::bassdeactivate() {
    // Called as the window is destroyed: workers and engine callbacks that still report
    // find no window from now on.
    pb(*this).link->detach();
    ::bassdeactivate(*this);
}
void TForm1::freeStream(HSTREAM h) {
    BASS_StreamFree(h);
}
void TForm1::SilentFix() {
    ::SilentFix(*this);
}
void TForm1::stopTrayAnimation() {
    ::stopTrayAnimation(*this);
}
