#pragma once
// Settings.ini as the player writes it: 30 lines "Key=value", some with a fixed note after
// the value, in this order. Tests start from these lines and change the values they need.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

namespace testsupport {

// The 30 lines, the value of each key replaced where `values` names it (key without "=",
// e.g. {"PreLoading", "20"}); the note after a value ("PreLoading=50 (0..99)") stays. Keys
// that are not among the 30 are a programming error of the test and throw.
// Without changes: the values of a fresh file written by version 1.0 in a C locale.
QStringList settingsLines(const std::map<QString, QString>& values = {});

// The same lines in the player's file encoding (Windows-1251), each ending in CR LF.
QByteArray settingsFile(const std::map<QString, QString>& values = {});

}  // namespace testsupport
