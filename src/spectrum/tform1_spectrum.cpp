// The main window's spectrum steps, handed to the analyser.
#include "app/tform1.h"
#include "spectrum/spectrum_analyser.h"

void TForm1::RandomNote() {
    if (spectrum) spectrum->RandomNote();
}

// The analyser made and filled its off-screen bitmap when it was built; here it takes its
// style for the first time.
void TForm1::SpectrumBitmapCreate() {
    if (spectrum) spectrum->SelectSpecType();
}

void TForm1::SpectrumBitmapFree() {
    delete spectrum;
    spectrum = nullptr;
}

void TForm1::SelectSpecType() {
    if (spectrum) spectrum->SelectSpecType();
}

void TForm1::CheckBox1Click() {
    if (spectrum) spectrum->CheckBox1Click();
}

void TForm1::setSpectrumCaption(const QString& caption) {
    if (spectrum) spectrum->setSpectrumCaption(caption);
}
