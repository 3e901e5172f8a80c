// The analyser's pieces of the main window.
#include "app/main_window.h"
#include "playback/hooks.h"
#include "spectrum/spectrum_analyser.h"

// Fills the analyser's parts from the window's own members and settings, pointing into them rather
// than copying them.
SpectrumParts spectrumWindowParts(MainWindow& form) {
    SpectrumParts p;
    p.spectrumBox = form.spectrumBox;
    p.spectrumFrame = form.spectrumFrame;
    p.noteCaptionShuffle = form.noteCaptionShuffle;
    p.N53toN56 = {form.setSpectrumQualityHighAction, form.setSpectrumQualityNormalAction,
                  form.setSpectrumQualityMediumAction, form.setSpectrumQualityLowAction};
    p.mainMenu = form.mainMenu;
    p.copyTitleAction = form.copyTitleAction;
    // The lambda holds the window by reference, so the window must outlive every copy of these
    // parts that may call it.
    p.DisableCopy = [&form] { hook::disableCopyTitle(form); };
    p.Settings = &form.Settings;
    p.streamHandle = &form.streamHandle;
    p.WinVersion = &form.WinVersion;
    p.reapplying = &form.reapplying;
    p.MainWindow = &form;
    return p;
}
