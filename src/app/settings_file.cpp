#include "app/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "app/identity.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/proxy_password.h"

namespace {

constexpr int kLineCount = 30;
// A line longer than this is cut; the rest of it is skipped (no real line comes close).
constexpr qint64 kMaxLineBytes = 64 * 1024;
const QString kSettingsName = QStringLiteral("Settings.ini");
// Settings.ini holds the proxy login: only its owner may read it, and only the owner may
// look into the program's own data folder.
constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateFolder = 0700;

QString withSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

QString systemErrorText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// A whole decimal number with an optional sign; leading blanks are allowed, nothing may
// follow the digits.
bool toInt(const QString& text, int& out) {
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    if (i >= text.size()) return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        v = v * 10 + (c.unicode() - '0');
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) return false;
    out = static_cast<int>(v);
    return true;
}

// Value of a key-test line: after the key if the line begins with it, else the whole line.
QString keyValue(const QString& line, const QString& key) {
    return line.startsWith(key) ? line.mid(key.size()) : line;
}

// 1-based fixed position, like the file's own columns.
QString fixedValue(const QString& line, int position, int count) {
    return line.mid(position - 1, count);
}

// Reads a key-test number: count characters after the key.
void readKeyInt(const QString& line, const QString& key, int count, int& field, int failure) {
    if (!toInt(keyValue(line, key).left(count), field)) field = failure;
}

void readFixedInt(const QString& line, int position, int count, int& field, int failure) {
    if (!toInt(fixedValue(line, position, count), field)) field = failure;
}

bool isXpOr2000(const ReadContext& ctx) {
    return ctx.systemVersion == QLatin1String("XP") || ctx.systemVersion == QLatin1String("2000");
}

bool isSevenOrTen(const ReadContext& ctx) {
    return ctx.systemVersion == QLatin1String("7") || ctx.systemVersion == QLatin1String("10");
}

// The Volume text: 15 significant digits in the user's number format, cut to 6 characters.
QString volumeText(float volume) {
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(volume), 'g', 15).left(6);
}

// The Volume value: a plain decimal number in the user's number format (optional sign,
// digits, at most one decimal separator), nothing else. Exponents, "nan", "inf" and group
// separators are refused, so the value always fits the slider's arithmetic.
bool readVolume(const QString& text, float& out) {
    const QString t = text.trimmed();
    const QString separator = QLocale::system().decimalPoint();
    QByteArray plain;  // the same number with a '.' for the separator
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        plain += static_cast<char>(t[i++].unicode());
    bool digits = false, point = false;
    while (i < t.size()) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            plain += static_cast<char>(c.unicode());
            digits = true;
            ++i;
        } else if (!point && !separator.isEmpty() && QStringView(t).mid(i).startsWith(separator)) {
            plain += '.';
            point = true;
            i += separator.size();
        } else {
            return false;
        }
    }
    if (!digits) return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(QLatin1String(plain), &ok);
    if (!ok || !std::isfinite(v)) return false;
    out = static_cast<float>(v);
    return true;
}

// The stored form of the password (value part of line 11) to the in-memory password:
// 0xB6 stands for a line feed, a blank for a NUL (and the escapes of the bytes that would
// be taken for them), then the scrambling is undone. At most 255 bytes.
QByteArray decodeStoredPassword(SettingsHost& host, const QByteArray& stored) {
    return host.unscramblePassword(proxypassword::unescapeStoredPassword(stored).left(255));
}

QByteArray encodeStoredPassword(SettingsHost& host, const QByteArray& plain) {
    return proxypassword::escapeStoredPassword(host.scramblePassword(plain));
}

// Creates the folder when it is missing, with any missing parents (a fresh account may
// have no Documents folder yet); the folder itself gets `mode`, the parents the usual one.
bool ensureFolder(const QString& folder, QString* error, mode_t mode = 0777) {
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    if (path.isEmpty() || QFileInfo(path).isDir()) return true;
    const QString parent = QFileInfo(path).path();
    if (parent != path && !ensureFolder(parent, error)) return false;
    if (::mkdir(QFile::encodeName(path).constData(), mode) == 0) return true;
    const int err = errno;
    if (err == EEXIST && QFileInfo(path).isDir()) return true;
    if (error) *error = systemErrorText(err == EEXIST ? ENOTDIR : err);
    return false;
}

// Takes away what others may do with a file or folder of ours (a folder or Settings.ini
// made by an older version, or copied in). Anything that is not ours is left alone.
void keepPrivate(const QString& path, mode_t mode) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0 || st.st_uid != ::getuid()) return;
    if ((st.st_mode & 0077) != 0) ::chmod(p.constData(), mode);
}

// The data folder, made when missing. The program's own folder in Documents is private;
// the binary's folder (a portable copy) is not ours to change, only the files in it.
bool ensureDataFolder(const QString& folder, const ReadContext& ctx, QString* error) {
    if (folder != documentsDataFolder(ctx)) return ensureFolder(folder, error);
    if (!ensureFolder(folder, error, kPrivateFolder)) return false;
    keepPrivate(folder, kPrivateFolder);
    return true;
}

// Writes the whole file from the current state; on failure *error gets the system text.
bool writeSettings(SettingsHost& host, Settings& settings, SettingsState& state,
                   const ReadContext& ctx, QString* error) {
    const QString folder = dataFolder(settings, ctx);
    if (!ensureDataFolder(folder, ctx, error)) return false;
    settings.RestartLostSignal = host.restartOnSignalLoss() ? 1 : 0;
    settings.Volume = host.volumeToKeep(settings.Volume);
    // An edited password is scrambled once; its stored form is what the file holds from now.
    if (state.PasswordProxyChanged) {
        state.PasswordProxyStored = encodeStoredPassword(host, settings.PasswordProxy);
        state.PasswordProxyChanged = false;
    }
    const QByteArray bytes = formatSettings(settings, state, host, host.windowPosition());
    return writeFileAtomically(folder + kSettingsName, bytes, error, kPrivateFile);
}

// Up to 30 lines of the file; missing lines are absent from the list (read as empty).
QList<QByteArray> readLines(QFile& file, QString* error) {
    QList<QByteArray> lines;
    while (lines.size() < kLineCount && !file.atEnd()) {
        QByteArray line = file.readLine(kMaxLineBytes);
        if (line.isEmpty() && file.error() != QFileDevice::NoError) {
            if (error) *error = file.errorString();
            return lines;
        }
        if (line.endsWith('\n')) {
            line.chop(1);
        } else if (!file.atEnd()) {
            // Cut line: skip the rest of it.
            QByteArray rest;
            do {
                rest = file.readLine(kMaxLineBytes);
            } while (!rest.isEmpty() && !rest.endsWith('\n'));
        }
        if (line.endsWith('\r')) line.chop(1);
        lines.append(line);
    }
    return lines;
}

}  // namespace

ReadContext programReadContext() {
    ReadContext ctx;
    ctx.ProductName = GetProductName();
    ctx.ProgramVersion = readProgramVersion();
    ctx.systemVersion = systemVersionName();
    return ctx;
}

QString executableFolder(const ReadContext& ctx) {
    if (!ctx.exeFolder.isEmpty()) return withSlash(ctx.exeFolder);
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (dir.isEmpty())  // no application object: ask the system for the running binary
        dir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
    return withSlash(dir);
}

QString documentsDataFolder(const ReadContext& ctx) {
    const QString docs = ctx.documentsFolder.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             : ctx.documentsFolder;
    QString base = docs;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QStringLiteral("/Tembrola/");
}

static bool isSystemProgramFolder(const QString& folder) {
    for (const char* system : {"/usr/", "/bin/", "/sbin/"})
        if (folder.startsWith(QLatin1String(system))) return true;
    return false;
}

QString dataFolder(const Settings& settings, const ReadContext& ctx) {
    if (settings.Portable != 0) {
        const QString exe = executableFolder(ctx);
        // A binary in a folder we cannot write, or in the system's program folders (which
        // the administrator can write), is an installed copy: it keeps its data in
        // Documents, like a copy that is not portable.
        if (!isSystemProgramFolder(exe) && ::access(QFile::encodeName(exe).constData(), W_OK) == 0)
            return exe;
    }
    return documentsDataFolder(ctx);
}

QString defaultMyString(const ReadContext& ctx) {
    QString s = ctx.ProductName.left(10) + QLatin1Char(' ') + ctx.ProgramVersion.left(8);
    return s.leftJustified(19, QLatin1Char(' '));
}

int defaultTypeOpenDialog(const ReadContext& ctx) {
    return isXpOr2000(ctx) ? 0 : 1;
}

QByteArray formatSettings(const Settings& s, const SettingsState& state, SettingsHost& host,
                          QPoint position) {
    const auto num = [](int v) { return QString::number(v); };
    const std::array<QString, 10> head = {
        QStringLiteral("Left=") + num(position.x()),
        QStringLiteral("Top=") + num(position.y()),
        QStringLiteral("SpecType=") + num(s.SpecType),
        QStringLiteral("Volume=") + volumeText(s.Volume),
        QStringLiteral("RandInfo=") + num(s.RandInfo),
        QStringLiteral("TopMost=") + num(s.TopMost),
        QStringLiteral("AdressProxy=") + s.AdressProxy,
        QStringLiteral("PortProxy=") + s.PortProxy,
        QStringLiteral("LoginProxy=") + s.LoginProxy,
        QStringLiteral("UseProxy=") + num(s.UseProxy),
    };
    const std::array<QString, 19> tail = {
        QStringLiteral("SaveHistoryCheck=") + num(s.SaveHistoryCheck),
        QStringLiteral("FadeOut=") + num(s.FadeOut),
        QStringLiteral("FadeIn=") + num(s.FadeIn),
        QStringLiteral("MyString=") + s.MyString,
        QStringLiteral("AutoRun=") + num(s.AutoRun),
        QStringLiteral("HideStart=") + num(s.HideStart),
        QStringLiteral("AutoRunStation=") + num(s.AutoRunStation),
        QStringLiteral("AutoPlayStation=") + num(s.AutoPlayStation),
        QStringLiteral("LengthNameStationOnBtn=") + num(s.LengthNameStationOnBtn),
        QStringLiteral("LevenIndexMax=") + num(s.LevenIndexMax),
        QStringLiteral("TypeCompare=") + num(s.TypeCompare),
        QStringLiteral("TypeOpenDialog=") + num(s.TypeOpenDialog) +
            QStringLiteral(" (0 -winxp_style, 1 -winvista_style)"),
        QStringLiteral("BackUpCount=") + num(s.BackUpCount),
        QStringLiteral("PreLoading=") + num(s.PreLoading) + QStringLiteral(" (0..99)"),
        QStringLiteral("SystemSounds=") + num(s.SystemSounds) + QStringLiteral(" (0 -off, 1 -on)"),
        QStringLiteral("Portable=") + num(s.Portable) + QStringLiteral(" (0 -false, 1 -true)"),
        QStringLiteral("Window=") + num(s.Window) + QStringLiteral(" (0 -full, 1 -short)"),
        QStringLiteral("RestartLostSignal=") + num(s.RestartLostSignal),
        QStringLiteral("fft=") + num(s.fft),
    };
    QByteArray out;
    for (const QString& line : head) out += codepage::toAnsi(line) + "\r\n";
    out += "PasswordProxy=";
    out += state.PasswordProxyChanged ? encodeStoredPassword(host, s.PasswordProxy)
                                      : state.PasswordProxyStored;
    out += "\r\n";
    for (const QString& line : tail) out += codepage::toAnsi(line) + "\r\n";
    return out;
}

bool writeSettings(SettingsHost& host, Settings& settings, SettingsState& state,
                   const ReadContext& ctx) {
    return writeSettings(host, settings, state, ctx, nullptr);
}

namespace {

// The values of lines 1..30 into the record; the window is moved at once. The pre-buffer
// share is only kept in preLoading (it is normalised later).
void readValues(SettingsHost& host, Settings& s, SettingsState& state, const ReadContext& ctx,
                const QList<QByteArray>& raw, bool firstPass, int& scratchPreLoading) {
    const auto rawLine = [&](int n) { return n <= raw.size() ? raw[n - 1] : QByteArray(); };
    const auto line = [&](int n) { return codepage::fromAnsi(rawLine(n)); };

    readKeyInt(line(1), QStringLiteral("Left="), 5, s.Left, 0);
    readKeyInt(line(2), QStringLiteral("Top="), 5, s.Top, 0);
    host.moveWindow(s.Left, s.Top);
    readKeyInt(line(3), QStringLiteral("SpecType="), 2, s.SpecType, 1);
    if (s.SpecType < 1 || s.SpecType > 18) s.SpecType = 1;
    if (host.nothingPlayedYet()) {
        if (!readVolume(keyValue(line(4), QStringLiteral("Volume=")).left(6), s.Volume))
            s.Volume = 0.2f;
    }
    readKeyInt(line(5), QStringLiteral("RandInfo="), 1, s.RandInfo, 1);
    if (s.RandInfo < 0 || s.RandInfo > (isSevenOrTen(ctx) ? 4 : 3)) s.RandInfo = 1;
    readKeyInt(line(6), QStringLiteral("TopMost="), 1, s.TopMost, 0);
    if (s.TopMost < 0 || s.TopMost > 1) s.TopMost = 0;
    s.AdressProxy = keyValue(line(7), QStringLiteral("AdressProxy=")).left(15);
    s.PortProxy = keyValue(line(8), QStringLiteral("PortProxy=")).left(5);
    s.LoginProxy = keyValue(line(9), QStringLiteral("LoginProxy=")).left(255);
    readKeyInt(line(10), QStringLiteral("UseProxy="), 1, s.UseProxy, 0);
    if (s.AdressProxy.isEmpty() && s.PortProxy.isEmpty() && s.LoginProxy.isEmpty() &&
        s.PasswordProxy.isEmpty())
        s.UseProxy = 0;
    {
        // 255 password bytes, each of which may take two on the line.
        const QByteArray pw = rawLine(11);
        const QByteArray key("PasswordProxy=");
        state.PasswordProxyStored = (pw.startsWith(key) ? pw.mid(key.size()) : pw).left(2 * 255);
        s.PasswordProxy = decodeStoredPassword(host, state.PasswordProxyStored);
    }
    readKeyInt(line(12), QStringLiteral("SaveHistoryCheck="), 1, s.SaveHistoryCheck, 0);
    readFixedInt(line(13), 9, 4, s.FadeOut, 1500);
    if (s.FadeOut < 1) s.FadeOut = 1;
    readFixedInt(line(14), 8, 4, s.FadeIn, 4000);
    if (s.FadeIn < 1) s.FadeIn = 1;
    s.MyString = keyValue(line(15), QStringLiteral("MyString=")).left(19);
    readKeyInt(line(16), QStringLiteral("AutoRun="), 1, s.AutoRun, 0);
    readKeyInt(line(17), QStringLiteral("HideStart="), 1, s.HideStart, 0);
    readKeyInt(line(18), QStringLiteral("AutoRunStation="), 1, s.AutoRunStation, 0);
    readKeyInt(line(19), QStringLiteral("AutoPlayStation="), 2, s.AutoPlayStation, 0);
    readFixedInt(line(20), 24, 2, s.LengthNameStationOnBtn, 9);
    readFixedInt(line(21), 15, 1, s.LevenIndexMax, 5);
    readFixedInt(line(22), 13, 1, s.TypeCompare, 0);
    readFixedInt(line(23), 16, 1, s.TypeOpenDialog, defaultTypeOpenDialog(ctx));
    readFixedInt(line(24), 13, 2, s.BackUpCount, 10);
    {
        QString pre = fixedValue(line(25), 12, 2);
        pre.remove(QLatin1Char(' '));
        int v = 0;
        if (toInt(pre, v)) scratchPreLoading = v;
    }
    readFixedInt(line(26), 14, 1, s.SystemSounds, 1);
    {
        int v = 0;
        if (toInt(fixedValue(line(27), 10, 1), v)) {
            // The portable switch lives only in the file beside the binary: in the
            // second pass anything but 0 reads as 0.
            s.Portable = firstPass ? v : 0;
        }
    }
    readFixedInt(line(28), 8, 1, s.Window, 0);
    {
        const QString key = QStringLiteral("RestartLostSignal=");
        if (line(29).startsWith(key)) readKeyInt(line(29), key, 1, s.RestartLostSignal, 0);
    }
    {
        const QString key = QStringLiteral("fft=");
        if (line(30).startsWith(key)) readKeyInt(line(30), key, 1, s.fft, 1);
    }
}

// Normalises what was read, in this order, and shows the settings that menu items mirror.
// False when the file asks for the Documents folder: the caller reads again from there.
bool normalise(SettingsHost& host, Settings& s, SettingsState& state, const ReadContext& ctx,
               bool firstPass, int scratchPreLoading) {
    const QString productPrefix = ctx.ProductName.left(10);
    if (s.fft < 0 || s.fft > 3) s.fft = 1;
    host.checkFftItem(s.fft);
    if (s.RestartLostSignal > 1) s.RestartLostSignal = 1;
    if (s.RestartLostSignal == 1) host.setRestartOnSignalLoss(true);
    if (s.Portable < 0 || s.Portable > 1) s.Portable = 1;
    if (s.Portable == 0 && firstPass) {
        state.FolderSwitched = true;
        return false;  // a second pass in the Documents folder
    }
    if (s.Window > 1) s.Window = 0;
    if (s.SystemSounds < 0 || s.SystemSounds > 1) s.SystemSounds = 1;
    s.PreLoading = scratchPreLoading < 0 ? 0 : scratchPreLoading;
    s.BackUpCount = std::clamp(s.BackUpCount, 2, 20);
    s.LengthNameStationOnBtn = std::clamp(s.LengthNameStationOnBtn, 1, 15);
    if (s.LevenIndexMax > 9) s.LevenIndexMax = 9;
    for (int* f : {&s.AutoRun, &s.HideStart, &s.AutoRunStation})
        if (*f < 0 || *f > 1) *f = 0;
    if (s.TypeCompare > 2) s.TypeCompare = 2;
    if (s.TypeOpenDialog > 1) s.TypeOpenDialog = defaultTypeOpenDialog(ctx);
    if (s.AutoRunStation == 1)
        host.setPlayAtStartupAction(true, QStringLiteral("Станция вкл."),
                                    QStringLiteral("При автозагрузке включится радиостанция"));
    else
        host.setPlayAtStartupAction(false, QStringLiteral("Станция выкл."),
                                    QStringLiteral("При автозагрузке радиостанция не включится"));
    if (s.AutoPlayStation < 0 || s.AutoPlayStation > 19) s.AutoRunStation = 0;
    if (s.MyString.isEmpty() || s.MyString.startsWith(productPrefix))
        s.MyString = defaultMyString(ctx);
    if (s.MyString.size() < 19) s.MyString = s.MyString.leftJustified(19, QLatin1Char(' '));
    if (s.RandInfo == 2) host.setSpectrumCaption(s.MyString);
    return true;
}

// The window, its sliders and the word lists follow the settings; the file is written back.
void applySettings(SettingsHost& host, Settings& s, SettingsState& state, const ReadContext& ctx) {
    host.applyAlwaysOnTop();
    host.setOuterHeight(s.Window == 0 ? 308 : 138);
    // The slider follows the file only until a station has played; afterwards moving it
    // would replace the volume the user set and lift a mute.
    if (host.nothingPlayedYet())
        host.setRadioVolumeSlider(
            std::clamp(static_cast<int>(std::nearbyint(s.Volume * 100.0)), 0, 100));
    host.setBufferSlider(-s.PreLoading);
    host.showRadioVolume();
    if (s.SaveHistoryCheck == 1) {
        host.checkKeepHistoryAction();
        host.readHistory();
    }
    host.readArchive();
    host.readHistoryExclusions();
    host.readSilentWords();
    host.readOptions();
    writeSettings(host, s, state, ctx);
    if (s.PreLoading == 99) {
        host.enterFullBuffer();
        host.setBufferSlider(-100);
    }
    host.updateBufferHint();
}

}  // namespace

void readSettings(SettingsHost& host, Settings& s, SettingsState& state, const ReadContext& ctx) {
    for (bool firstPass = true;; firstPass = false) {
        const QString folder = dataFolder(s, ctx);
        QString error;
        // The data folder, last level only.
        if (!ensureDataFolder(folder, ctx, &error)) throw SettingsIoError(error);
        const QString path = folder + kSettingsName;
        // No file yet: it is created from the current values.
        if (!QFileInfo::exists(path)) {
            host.moveToScreenCentre();
            if (!writeSettings(host, s, state, ctx, &error)) throw SettingsIoError(error);
            break;
        }
        keepPrivate(path, kPrivateFile);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw SettingsIoError(file.errorString());
        const QList<QByteArray> raw = readLines(file, &error);
        file.close();
        if (!error.isEmpty()) throw SettingsIoError(error);
        int scratchPreLoading = 50;
        readValues(host, s, state, ctx, raw, firstPass, scratchPreLoading);
        if (normalise(host, s, state, ctx, firstPass, scratchPreLoading)) break;
    }
    applySettings(host, s, state, ctx);
}

namespace {
// A host that is told nothing: the record alone is filled.
class SilentHost : public SettingsHost {
public:
    QPoint windowPosition() const override { return {}; }
    void moveWindow(int, int) override {}
    void setOuterHeight(int) override {}
    void setRadioVolumeSlider(int) override {}
    void setBufferSlider(int) override {}
    void setPlayAtStartupAction(bool, const QString&, const QString&) override {}
    bool restartOnSignalLoss() const override { return false; }
    void setRestartOnSignalLoss(bool) override {}
    void checkFftItem(int) override {}
    void checkKeepHistoryAction() override {}
    bool nothingPlayedYet() const override { return true; }
    void setReapplying(bool) override {}
};
}  // namespace

bool peekSettings(Settings& s, const ReadContext& ctx) {
    SilentHost host;
    SettingsState state;
    for (bool firstPass = true;; firstPass = false) {
        QFile file(dataFolder(s, ctx) + kSettingsName);
        if (!file.open(QIODevice::ReadOnly)) return false;
        QString error;
        const QList<QByteArray> raw = readLines(file, &error);
        if (!error.isEmpty()) return false;
        int scratchPreLoading = 50;
        readValues(host, s, state, ctx, raw, firstPass, scratchPreLoading);
        if (normalise(host, s, state, ctx, firstPass, scratchPreLoading)) return true;
    }
}

void reloadSettings(SettingsHost& host, Settings& s, SettingsState& state,
                    const ReadContext& ctx) {
    host.setReapplying(true);
    // A failed re-read must not leave the window believing it is still re-applying.
    struct ClearReapplying {
        SettingsHost& h;
        ~ClearReapplying() { h.setReapplying(false); }
    } guard{host};
    if (s.SaveHistoryCheck == 0 && state.HistorySettingChanged) {
        host.clearHistoryMemo();
        host.disableFavouriteButton();
        host.writeHistory();
    }
    readSettings(host, s, state, ctx);
    if (host.proxyPanelVisible()) host.fillProxyPanel();
    host.applyProxy();
    host.syncAutostart();
    host.refreshProxySummary();
    state.HistorySettingChanged = false;
    host.applySpectrumStyle();
    host.switchSpectrumTextStyles();
    host.setReapplying(false);
    if (state.FolderSwitched) host.restartProgram();
}
