// Steps of other subsystems that the main window's lifecycle calls. Each one does nothing
// (or the least that keeps the window usable) until its subsystem supplies it: the
// subsystem then removes the definition here and defines the member in its own file.
#include "app/tform1.h"

// ---- Window shell ----------------------------------------------------------------------------

void TForm1::installAppHintHook() {}

void TForm1::installAppMessageHook() {}

void TForm1::installSliderFrameProc() {}

// ---- Update check ----------------------------------------------------------------------------

void TForm1::VeriVer() {}

// ---- Autorun ---------------------------------------------------------------------------------

void TForm1::CheckAutoRun() {}

void TForm1::unregautorun() {}
