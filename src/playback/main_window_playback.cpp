// The main window's steps that belong to the station road: the window's lifecycle calls
// these members; each hands over to the road's own functions.
#include "app/main_window.h"
#include "playback/gui_link.h"
#include "playback/playback.h"
#include "stations/station_buttons.h"
#include "titles/player_notification.h"

// The road's handlers are connected by the first of these steps the creation runs (once).
void MainWindow::showRadioVolume() {
    installPlayback(*this);
    ::showRadioVolume(*this);
}

void MainWindow::updateBufferHint() {
    installPlayback(*this);
    ::updateBufferHint(*this);
}

void MainWindow::enterFullBuffer() {
    installPlayback(*this);
    ::enterFullBuffer(*this);
}

void MainWindow::readButtonFiles() {
    installPlayback(*this);
    ::readButtonFiles(*this);
}

void MainWindow::showLogoOnButton14() {
    ::showLogoOnButton14(*this);
}
void MainWindow::showLogoOnButton16() {
    ::showLogoOnButton16(*this);
}
int MainWindow::takeResumeMarker() {
    return ::takeResumeMarker(*this);
}
void MainWindow::writeResumeMarker() {
    ::writeResumeMarker(*this);
}
void MainWindow::pressAndPlayStartStation() {
    ::pressAndPlayStartStation(*this);
}
void MainWindow::unhighlightActiveButton() {
    ::unhighlightActiveButton(*this);
}
void MainWindow::closeAudioOutput() {
    // Called as the window is destroyed: workers and engine callbacks that still report
    // find no window from now on.
    pb(*this).link->detach();
    ::closeAudioOutput(*this);
}
void MainWindow::freeStream(HSTREAM h) {
    BASS_StreamFree(h);
}
void MainWindow::showIdleDisplay() {
    ::showIdleDisplay(*this);
}
void MainWindow::stopTrayAnimation() {
    ::stopTrayAnimation(*this);
}
