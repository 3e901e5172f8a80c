// The window's pieces together with the engine's FFT and channel state. Kept apart from
// spectrumWindowParts so that code using only the window pieces does not need the engine.
#include "spectrum/spectrum_analyser.h"

SpectrumParts spectrumPartsOf(MainWindow& form) {
    SpectrumParts p = spectrumWindowParts(form);
    p.ChannelGetData = &BASS_ChannelGetData;
    p.ChannelIsActive = &BASS_ChannelIsActive;
    return p;
}
