/*
 * Finds a MIME type's default application by walking the XDG config and data folders in precedence
 * order. At each folder it reads the mimeapps.list files (and, for data folders, mimeinfo.cache)
 * as simple key files. Every desktop ID found there is resolved to a .desktop file, and the first
 * one readDesktopEntry accepts is returned. commandLine then turns that entry's Exec line into the
 * program and arguments for one file. Every file is read again on each lookup and nothing is kept
 * between calls.
 */
#include "platform/default_app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace defaultapp {

namespace {

// Groups of a key file ([Group], key=value lines; '#' starts a comment). The first value
// of a key in a group counts.
using KeyFile = QHash<QString, QHash<QString, QString>>;

// An unreadable file gives an empty result. Lines before the first group are skipped, CR of CRLF
// endings goes with trimmed(), and values are not unescaped here.
KeyFile readKeyFile(const QString& file) {
    KeyFile groups;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return groups;
    QString group;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no "=" or with "=" first, which have no key.
        if (eq <= 0 || group.isEmpty()) continue;
        QHash<QString, QString>& keys = groups[group];
        const QString key = line.left(eq).trimmed();
        // A repeated key keeps its first value.
        if (!keys.contains(key)) keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return groups;
}

// A list value ("a.desktop;b.desktop;"): its items, empty ones left out.
QStringList listValue(const KeyFile& file, const QString& group, const QString& key) {
    // A missing group or key gives an empty string and so an empty list.
    return file.value(group).value(key).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The escapes of a string value: \s \n \t \r \\. Other backslashes stay for the quoting.
QString unescapeString(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is copied as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value.at(i + 1);
        if (n == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (n == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else {
            // An unknown escape keeps its backslash, so \" and \$ reach commandLine's quote
            // handling intact.
            out += c;
            out += n;
        }
        // Skips the escaped character just handled.
        ++i;
    }
    return out;
}

bool onPath(const QString& program, const QString& path) {
    // A TryExec with a slash is tested as a path. Otherwise each $PATH folder is tried, and an
    // empty $PATH finds nothing.
    if (program.contains(QLatin1Char('/'))) return QFileInfo(program).isExecutable();
    for (const QString& dir : path.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QFileInfo(dir + QLatin1Char('/') + program).isExecutable()) return true;
    return false;
}

// `id` inside the applications folder `dir`: the file itself, or with a '-' of the ID
// standing for a subfolder.
QString resolveId(const QString& dir, const QString& id) {
    const QString direct = dir + QLatin1Char('/') + id;
    if (QFileInfo(direct).isFile()) return direct;
    // Every dash after the first character is tried as a folder split, recursing into the rest.
    // For "org-foo-bar.desktop" it tries org-foo-bar.desktop, then org/foo-bar.desktop and
    // org/foo/bar.desktop, then org-foo/bar.desktop.
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash > 0;
         dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
        const QString sub = dir + QLatin1Char('/') + id.left(dash);
        if (!QFileInfo(sub).isDir()) continue;
        const QString found = resolveId(sub, id.mid(dash + 1));
        if (!found.isEmpty()) return found;
    }
    return {};
}

// One folder of the lookup: where its mimeapps.list files lie, and whether it also holds
// the mimeinfo.cache of installed applications.
struct Level {
    // For config levels this is the config folder itself; for data levels it is its applications
    // subfolder.
    QString dir;
    // True for data folders only; only they hold .desktop files and mimeinfo.cache.
    bool applications;
};

// Precedence order: config home, config dirs, data home, then data dirs, each list in its own
// order.
QList<Level> levelsOf(const XdgPaths& xdg) {
    QList<Level> levels;
    levels.append({xdg.configHome, false});
    for (const QString& d : xdg.configDirs) levels.append({d, false});
    levels.append({xdg.dataHome + QStringLiteral("/applications"), true});
    for (const QString& d : xdg.dataDirs)
        levels.append({d + QStringLiteral("/applications"), true});
    return levels;
}

}  // namespace

// An empty variable takes the fallback, but a relative one is kept, unlike in autostartFolder.
XdgPaths XdgPaths::fromEnvironment() {
    const QString home = QDir::homePath();
    auto dir = [](const char* name, const QString& fallback) {
        const QString v = qEnvironmentVariable(name);
        return v.isEmpty() ? fallback : v;
    };
    auto dirs = [](const char* name, const QStringList& fallback) {
        const QStringList v =
            qEnvironmentVariable(name).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        return v.isEmpty() ? fallback : v;
    };
    XdgPaths x;
    x.configHome = dir("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    x.configDirs = dirs("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    x.dataHome = dir("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    x.dataDirs =
        dirs("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    for (const QString& d :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        x.desktops.append(d.toLower());
    x.path = qEnvironmentVariable("PATH");
    return x;
}

std::optional<DesktopEntry> readDesktopEntry(const QString& file, const QString& path) {
    const KeyFile keys = readKeyFile(file);
    const auto group = keys.constFind(QStringLiteral("Desktop Entry"));
    if (group == keys.constEnd()) return std::nullopt;
    const auto value = [&](const char* key) { return group->value(QLatin1String(key)); };
    // A missing Type reads as empty and is rejected too.
    if (value("Type") != QLatin1String("Application")) return std::nullopt;
    if (value("Hidden") == QLatin1String("true")) return std::nullopt;
    DesktopEntry e;
    e.file = file;
    // Exec stays escaped because commandLine undoes the string escapes itself, before its quote
    // rules.
    e.exec = value("Exec");
    e.tryExec = unescapeString(value("TryExec"));
    e.name = unescapeString(value("Name"));
    e.icon = unescapeString(value("Icon"));
    e.terminal = value("Terminal") == QLatin1String("true");
    if (e.exec.isEmpty()) return std::nullopt;
    if (!e.tryExec.isEmpty() && !onPath(e.tryExec, path)) return std::nullopt;
    return e;
}

QString findDesktopFile(const QString& desktopId, const XdgPaths& xdg) {
    // An ID holding "/" would leave the applications folder, so it finds nothing.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/'))) return {};
    for (const Level& level : levelsOf(xdg)) {
        if (!level.applications) continue;
        const QString found = resolveId(level.dir, desktopId);
        if (!found.isEmpty()) return found;
    }
    return {};
}

std::optional<DesktopEntry> findDefaultApplication(const QString& mimeType, const XdgPaths& xdg) {
    const QList<Level> levels = levelsOf(xdg);
    const auto installed = [&](const QString& id) -> std::optional<DesktopEntry> {
        const QString file = findDesktopFile(id, xdg);
        return file.isEmpty() ? std::nullopt : readDesktopEntry(file, xdg.path);
    };

    // The defaults, the desktop's own files before the common one in each folder.
    for (const Level& level : levels) {
        // For each folder the desktop-specific lists come first, then the common one. Within a
        // list, IDs with no usable installed entry are passed over.
        QStringList files;
        for (const QString& desktop : xdg.desktops)
            files.append(level.dir + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"));
        files.append(level.dir + QStringLiteral("/mimeapps.list"));
        for (const QString& file : files)
            for (const QString& id :
                 listValue(readKeyFile(file), QStringLiteral("Default Applications"), mimeType))
                if (auto e = installed(id)) return e;
    }

    // No default: the most preferred associated application. A removal holds for its own
    // folder and the ones after it.
    QSet<QString> removed;
    // Removals gather across folders, and a folder's removals are taken before its own additions,
    // so an ID both removed and added in one folder stays out.
    for (const Level& level : levels) {
        const KeyFile list = readKeyFile(level.dir + QStringLiteral("/mimeapps.list"));
        for (const QString& id : listValue(list, QStringLiteral("Removed Associations"), mimeType))
            removed.insert(id);
        QStringList ids = listValue(list, QStringLiteral("Added Associations"), mimeType);
        // Within a folder, Added Associations come before the cache.
        if (level.applications)
            ids += listValue(readKeyFile(level.dir + QStringLiteral("/mimeinfo.cache")),
                             QStringLiteral("MIME Cache"), mimeType);
        for (const QString& id : ids)
            if (!removed.contains(id))
                if (auto e = installed(id)) return e;
    }
    return std::nullopt;
}

// First splits the unescaped Exec line into tokens, then builds the final list, where %i arguments
// and empty ones are settled.
std::optional<QStringList> commandLine(const DesktopEntry& entry, const QString& file) {
    const QString exec = unescapeString(entry.exec);
    struct Arg {
        QString text;
        bool kept = false;  // holds a literal character or quotes: stays even when empty
        bool icon = false;  // stands for "--icon <Icon>"
    };
    QList<Arg> args;
    Arg cur;
    bool inArg = false, usedFile = false;
    // Appends only a token that was started, so runs of blanks make no empty arguments.
    auto finish = [&] {
        if (inArg) args.append(cur);
        cur = Arg();
        inArg = false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            finish();
            continue;
        }
        inArg = true;
        if (c == QLatin1Char('"')) {
            // Marked kept so that "" stays as an empty argument.
            cur.kept = true;
            for (++i;; ++i) {
                if (i >= exec.size()) return std::nullopt;  // the quote is never closed
                const QChar q = exec.at(i);
                if (q == QLatin1Char('"')) break;
                if (q == QLatin1Char('\\') && i + 1 < exec.size() &&
                    QStringLiteral("\"`$\\").contains(exec.at(i + 1)))
                    cur.text += exec.at(++i);
                else if (q == QLatin1Char('%') && i + 1 < exec.size() &&
                         exec.at(i + 1) == QLatin1Char('%'))
                    cur.text += exec.at(++i);
                else
                    cur.text += q;
            }
            continue;
        }
        if (c != QLatin1Char('%')) {
            cur.text += c;
            cur.kept = true;
            continue;
        }
        // A "%" at the very end is malformed.
        if (++i >= exec.size()) return std::nullopt;
        switch (exec.at(i).unicode()) {
            case '%':
                cur.text += QLatin1Char('%');
                cur.kept = true;
                break;
            case 'f':
            case 'F':
            case 'u':
            case 'U':
                // Each file code inserts the file, so several codes repeat it.
                cur.text += file;
                cur.kept = true;
                usedFile = true;
                break;
            case 'i':
                cur.icon = true;
                break;
            case 'c':
                // %c and %k leave kept unset, so an argument made only of them disappears when the
                // name or location is empty.
                cur.text += entry.name;
                break;
            case 'k':
                cur.text += entry.file;
                break;
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                break;  // deprecated: nothing
            default:
                return std::nullopt;
        }
    }
    finish();

    QStringList out;
    for (const Arg& a : args) {
        // The icon pair comes before the argument's own text, and only when Icon is set.
        if (a.icon) {
            if (!entry.icon.isEmpty()) out << QStringLiteral("--icon") << entry.icon;
            if (a.text.isEmpty()) continue;
        }
        if (a.kept || !a.text.isEmpty()) out << a.text;
    }
    // Fails when no program remains, or when the first word is an empty quoted one.
    if (out.isEmpty() || out.first().isEmpty()) return std::nullopt;
    // A program that names no file code still gets the file, or it would open empty.
    if (!usedFile) out << file;
    return out;
}

}  // namespace defaultapp
