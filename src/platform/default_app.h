#pragma once
// The desktop's default application for a MIME type, found the way desktops find it (the
// mimeapps.list files and mimeinfo.cache of the XDG folders), and the command line that
// starts it on a file (the Exec line of its .desktop file). No helper program is needed.
#include <QString>
#include <QStringList>
#include <optional>

namespace defaultapp {

// The XDG folders and desktop names that the lookup uses.
struct XdgPaths {
    QString configHome;      // $XDG_CONFIG_HOME, else ~/.config
    QStringList configDirs;  // $XDG_CONFIG_DIRS, else /etc/xdg
    QString dataHome;        // $XDG_DATA_HOME, else ~/.local/share
    QStringList dataDirs;    // $XDG_DATA_DIRS, else /usr/local/share and /usr/share
    QStringList desktops;    // $XDG_CURRENT_DESKTOP, lower case, in order
    QString path;            // $PATH, for TryExec

    static XdgPaths fromEnvironment();
};

// The parts of a .desktop file that starting it needs.
struct DesktopEntry {
    QString file;  // where it was found
    QString exec, tryExec, name, icon;
    bool terminal = false;
};

// Reads an application's .desktop file; nullopt when it is not a usable application
// (no [Desktop Entry], not Type=Application, Hidden, no Exec, TryExec not found).
std::optional<DesktopEntry> readDesktopEntry(const QString& file, const QString& path);

// The .desktop file of the application a desktop ID ("org.gnome.gedit.desktop") names:
// the first applications folder that has it, "a-b.desktop" also as "a/b.desktop".
QString findDesktopFile(const QString& desktopId, const XdgPaths& xdg);

// The default application for a MIME type: the first installed one named under
// [Default Applications] in the mimeapps.list files in their order of precedence, else the
// most preferred associated one ([Added Associations], then mimeinfo.cache, without those a
// [Removed Associations] of the same or an earlier folder drops). nullopt when none.
std::optional<DesktopEntry> findDefaultApplication(const QString& mimeType, const XdgPaths& xdg);

// The program and its arguments that an Exec line gives for one local file: the string
// escapes and the quoting of the Desktop Entry rules undone, %f %F %u %U replaced by the
// file, %i %c %k by the icon, name and location, %% by %, the deprecated codes dropped.
// A line without a file code gets the file as its last argument. nullopt when the line is
// empty or malformed (an open quote, a lone % code it does not know).
std::optional<QStringList> commandLine(const DesktopEntry& entry, const QString& file);

}  // namespace defaultapp
