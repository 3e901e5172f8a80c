// Steps of other subsystems that the main window's lifecycle calls. Each one does nothing
// (or the least that keeps the window usable) until its subsystem supplies it: the
// subsystem then removes the definition here and defines the member in its own file.
#include "app/tform1.h"

// ---- Window shell ----------------------------------------------------------------------------

void TForm1::installAppHintHook() {}

void TForm1::installAppMessageHook() {}

void TForm1::installSliderFrameProc() {}

// ---- Stations --------------------------------------------------------------------------------

void TForm1::ReadCfgStBtn() {}

void TForm1::BitmapOnSB14() {}

void TForm1::BitmapOnSB16() {}

int TForm1::ReadBtnPlay() {
    return StartStation;
}

void TForm1::WriteBtnPlay() {}

void TForm1::playSB() {}

void TForm1::ComBackFontColor() {}

// ---- Update check ----------------------------------------------------------------------------

void TForm1::VeriVer() {}

// ---- Spectrum --------------------------------------------------------------------------------

void TForm1::RandomNote() {}

void TForm1::SpectrumBitmapCreate() {}

void TForm1::SpectrumBitmapFree() {}

// ---- Autorun ---------------------------------------------------------------------------------

void TForm1::CheckAutoRun() {}

void TForm1::unregautorun() {}

// ---- Playback --------------------------------------------------------------------------------

void TForm1::bassdeactivate() {}

void TForm1::freeStream(HSTREAM) {}

// ---- Titles ----------------------------------------------------------------------------------

void TForm1::SilentFix() {}

void TForm1::stopTrayAnimation() {}
