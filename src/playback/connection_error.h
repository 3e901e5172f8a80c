#pragma once
// What the user is told when a station cannot be connected.
#include <QString>

// Text of the error box for an engine error code.
QString connectErrorText(int code);
// The stream's buffer was lost: the program restarts to resume the station.
bool isLostBuffer(int code);
