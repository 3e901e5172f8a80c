// The analyser's pieces of the main window.
#include "app/tform1.h"
#include "playback/hooks.h"
#include "spectrum/spectrum_analyser.h"

SpectrumParts spectrumWindowParts(TForm1& form) {
    SpectrumParts p;
    p.PaintBox1 = form.PaintBox1;
    p.CheckBox1 = form.CheckBox1;
    p.Timer4 = form.Timer4;
    p.Timer5 = form.Timer5;
    p.N53toN56 = {form.N[53], form.N[54], form.N[55], form.N[56]};
    p.PopupMenu1 = form.PopupMenu1;
    p.N7 = form.N[7];
    p.DisableCopy = [&form] { hook::n7EnableF(form); };
    p.Settings = &form.Settings;
    p.StreamHandle = &form.StreamHandle;
    p.WinVersion = &form.WinVersion;
    p.Reapplying = &form.Reapplying;
    p.MainWindow = &form;
    return p;
}
