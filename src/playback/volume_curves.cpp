/*
 * Converts between slider positions 0..100 and volume levels. The exponents 1.75 and 4/7 undo each
 * other: position 50 gives 0.297, and 0.297 maps back to 0.5, which is position 50.
 */
#include "playback/volume_curves.h"

#include <climits>
#include <cmath>

float systemLevelFromPosition(int position) {
    return static_cast<float>(std::pow(position / 100.0, 1.75));
}

float curveFromSystemLevel(float level) {
    return static_cast<float>(std::pow(static_cast<double>(level), 4.0 / 7.0));
}

int positionFromCurve(float curve) {
    return static_cast<int>(std::nearbyint(static_cast<double>(curve) * 100.0));
}

int radioVolumeNumber(float radioVolume) {
    return static_cast<int>(std::nearbyint(static_cast<double>(radioVolume) * 100.0));
}

// The step is 4 divided by the volume, truncated and capped at 100: 0.5 gives 8 and 0.03 gives
// 100. A volume that is zero, negative or NaN fails the test and also gives 100.
int fadeStep(float systemVolume) {
    if (!(systemVolume > 0.0f)) return 100;
    const double step = std::trunc(4.0 / systemVolume);
    return step > 100.0 ? 100 : static_cast<int>(step);
}
