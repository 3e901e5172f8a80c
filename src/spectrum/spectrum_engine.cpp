// The engine's FFT and channel state for the analyser. Kept apart so that code and tests
// that bring their own functions do not need the engine.
#include "spectrum/spectrum_analyser.h"

void useEngine(SpectrumParts& parts) {
    parts.ChannelGetData = &BASS_ChannelGetData;
    parts.ChannelIsActive = &BASS_ChannelIsActive;
}
