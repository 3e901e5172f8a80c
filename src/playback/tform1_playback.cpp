// The main window's steps that belong to the station road: the window's lifecycle calls
// these members; each hands over to the road's own functions.
#include "app/tform1.h"
#include "playback/gui_link.h"
#include "playback/playback.h"
#include "stations/station_buttons.h"
#include "titles/player_notification.h"

void TForm1::ReadCfgStBtn() {
    // The road's handlers are connected here, the first step of the creation that is ours
    // (the settings have been read and the sliders set).
    installPlayback(*this);
    ::ReadCfgStBtn(*this);
}

void TForm1::BitmapOnSB14() { ::BitmapOnSB14(*this); }
void TForm1::BitmapOnSB16() { ::BitmapOnSB16(*this); }
int TForm1::ReadBtnPlay() { return ::ReadBtnPlay(*this); }
void TForm1::WriteBtnPlay() { ::WriteBtnPlay(*this); }
void TForm1::playSB() { ::playSB(*this); }
void TForm1::ComBackFontColor() { ::ComBackFontColor(*this); }
void TForm1::bassdeactivate() {
    // Called as the window is destroyed: workers and engine callbacks that still report
    // find no window from now on.
    pb(*this).link->detach();
    ::bassdeactivate(*this);
}
void TForm1::freeStream(HSTREAM h) { BASS_StreamFree(h); }
void TForm1::SilentFix() { ::SilentFix(*this); }
void TForm1::stopTrayAnimation() { ::stopTrayAnimation(*this); }
