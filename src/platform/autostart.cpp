/*
 * Builds the XDG autostart entry and puts it in place or takes it away. The entry's path comes
 * from a title and the environment, and its text comes from the executable path, name and icon.
 * registerAutostart writes that text through writeFileAtomically and unregisterAutostart deletes
 * the file. Both must get the same title to address the same file. The folder is worked out from
 * the environment again on every call.
 */
#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/atomic_file.h"

namespace platform {

QString programTitle(const QString& executablePath) {
    // section(".", 0, 0) keeps the text before the first dot, so an empty path or a name starting
    // with "." gives an empty string and the fallback title.
    const QString first = QFileInfo(executablePath).fileName().section(QLatin1Char('.'), 0, 0);
    if (first.isEmpty()) return QStringLiteral("tembrola");
    // Only the first character keeps its case: "TEMBROLA" becomes "Tembrola".
    return first.left(1) + first.mid(1).toLower();
}

QString autostartFolder() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as for an unset one.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString autostartEntryPath(const QString& title) {
    return autostartFolder() + QLatin1Char('/') + title + QStringLiteral(".desktop");
}

QString desktopExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted so that "" still stands for one argument.
    bool quote = argument.isEmpty();
    for (QChar c : argument)
        if (reserved.contains(c)) quote = true;
    QString arg;
    if (quote) {
        arg += QLatin1Char('"');
        for (QChar c : argument) {
            // Inside the double quotes these four characters take a backslash: a"b becomes "a\"b".
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                arg += QLatin1Char('\\');
            arg += c;
        }
        arg += QLatin1Char('"');
    } else {
        arg = argument;
    }
    // Done after quoting, so a "%" inside quotes is doubled too: /opt/100%/x gives /opt/100%%/x.
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));  // no field code
    // The value is a string of the entry file: its own escapes come last.
    QString value;
    // The quoting backslashes are doubled here, so a"b is written in the file as "a\\"b".
    for (QChar c : arg) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray autostartEntry(const QString& executablePath, const QString& name, const QString& icon) {
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=%1\n"
                             "Exec=%2\n"
                             "Icon=%3\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n")
                             .arg(name, desktopExecArgument(executablePath), icon);
    return text.toUtf8();
}

bool registerAutostart(const QString& title, const QString& executablePath, const QString& name,
                       const QString& icon, QString* error) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(autostartFolder())) {
        if (error) *error = QStringLiteral("cannot create ") + autostartFolder();
        return false;
    }
    // No permissions are passed, so the entry gets its mode from the umask.
    return writeFileAtomically(autostartEntryPath(title),
                               autostartEntry(executablePath, name, icon), error);
}

bool unregisterAutostart(const QString& title, QString* error) {
    QFile entry(autostartEntryPath(title));
    // exists() follows a symbolic link, so a dangling link looks missing; the isSymLink check
    // still lets remove() delete the link.
    if (!entry.exists() && !QFileInfo(entry.fileName()).isSymLink()) return true;
    if (entry.remove()) return true;
    if (error) *error = entry.errorString();
    return false;
}

}  // namespace platform
