// The main window's spectrum steps, handed to the analyser.
#include "app/main_window.h"
#include "spectrum/spectrum_analyser.h"

void MainWindow::shuffleNoteCaption() {
    if (spectrum) spectrum->shuffleNoteCaption();
}

// The analyser made and filled its off-screen bitmap when it was built; here it takes its
// style for the first time.
void MainWindow::createSpectrumBitmap() {
    if (spectrum) spectrum->applySpectrumStyle();
}

void MainWindow::freeSpectrumBitmap() {
    delete spectrum;
    spectrum = nullptr;
}

void MainWindow::applySpectrumStyle() {
    if (spectrum) spectrum->applySpectrumStyle();
}

void MainWindow::switchSpectrumTextStyles() {
    if (spectrum) spectrum->switchSpectrumTextStyles();
}

void MainWindow::setSpectrumCaption(const QString& caption) {
    if (spectrum) spectrum->setSpectrumCaption(caption);
}
