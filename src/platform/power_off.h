#pragma once
// Powering the computer off: systemd-logind is asked over the system D-Bus (interactively,
// so the desktop's policy agent may ask the user); where logind is not there, the fallback
// command runs, without a shell. The call returns at once; its outcome goes to the log.
#include <QDBusConnection>
#include <QStringList>

namespace platform {

// The system bus and "systemctl poweroff".
void requestPowerOff();
// The same on another bus with another fallback command (program, then its arguments).
void requestPowerOff(const QDBusConnection& bus, const QStringList& fallback);

}  // namespace platform
