#pragma once
// Starting with the desktop session: an XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<title>.desktop (~/.config when the variable is unset or not an
// absolute path) that runs the executable by its full path.
#include <QByteArray>
#include <QString>

namespace platform {

// The program's title: the executable's file name up to its first ".", every character
// after the first in lower case ("/opt/TemBrola.bin" gives "Tembrola").
QString programTitle(const QString& executablePath);
QString autostartFolder();
QString autostartEntryPath(const QString& title);
// An argument of an Exec line: quoted when it holds blanks or reserved characters, with the
// escapes the Desktop Entry Specification asks for (a literal "%" doubled as well).
QString desktopExecArgument(const QString& argument);
// The entry's text.
QByteArray autostartEntry(const QString& executablePath, const QString& name, const QString& icon);
// Writes the entry atomically (creating the folder); false with *error on failure.
bool registerAutostart(const QString& title, const QString& executablePath, const QString& name,
                       const QString& icon, QString* error = nullptr);
// Removes exactly that entry; a missing one is no error.
bool unregisterAutostart(const QString& title, QString* error = nullptr);

}  // namespace platform
