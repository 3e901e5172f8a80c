#pragma once
// The curves between the computer-volume slider and the device's master level, and the
// step of the stepwise fade-in; pure.

// Device level (0..1) for a slider position 0..100: (position / 100) ^ 1.75.
float systemLevelFromPosition(int position);
// The slider's scale for a device level: level ^ (4/7).
float curveFromSystemLevel(float level);
// Slider position for a value on the slider's scale: value * 100 rounded half to even.
int positionFromCurve(float curve);
// Radio volume number for radioVolume 0..1: * 100 rounded half to even.
int radioVolumeNumber(float radioVolume);
// Fade-in step in percent per tick: 4 / SystemVolume truncated; 100 when SystemVolume is 0.
int fadeStep(float systemVolume);
