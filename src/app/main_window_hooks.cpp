// Steps of other subsystems that the main window's lifecycle calls. Each one does nothing
// (or the least that keeps the window usable) until its subsystem supplies it: the
// subsystem then removes the definition here and defines the member in its own file.
#include "app/main_window.h"

// ---- Window shell ----------------------------------------------------------------------------

void MainWindow::installAppHintHook() {}

void MainWindow::installAppMessageHook() {}

void MainWindow::installSliderFrameProc() {}

// ---- Update check ----------------------------------------------------------------------------

void MainWindow::checkForUpdate() {}

// ---- Autorun ---------------------------------------------------------------------------------

void MainWindow::syncAutostart() {}

void MainWindow::unregisterAutostart() {}
