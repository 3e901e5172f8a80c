// Settings.ini reader and writer against a fake window, in temporary folders.
#include "app/settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "platform/codepage.h"
#include "platform/proxy_password.h"
#include "settings_template.h"

namespace {

// Records what the settings code asks of the window.
struct FakeHost : SettingsHost {
    // Starts at (100, 200), a point the reader never sets, so a test can tell whether the window
    // was moved; centring sets (10, 20).
    QPoint pos{100, 200};
    // -1 and 1 are start values no read in these tests expects, so an untouched slider shows up in
    // the checks.
    int height = 0, radioVolumeSlider = -1, bufferSlider = 1;
    // nothingPlayed starts true, which lets the reader apply the file's volume; one case sets it
    // false.
    bool playAtStartupChecked = false, restartOnSignalLossChecked = false, keepHistoryChecked = false, nothingPlayed = true;
    bool reapplying = false, fullBuffer = false;
    QString playAtStartupCaption, playAtStartupHint, spectrumCaption;
    // Counters, so tests can check how often each host call was made, not only that it was.
    int fftItem = -1, centred = 0, restarts = 0, historyReads = 0, historyWrites = 0;
    int memoCleared = 0;

    QPoint windowPosition() const override { return pos; }
    void moveWindow(int l, int t) override { pos = {l, t}; }
    void moveToScreenCentre() override {
        ++centred;
        // A fixed spot distinct from the start position, so a centring call is visible in pos.
        pos = {10, 20};
    }
    void setOuterHeight(int h) override { height = h; }
    void setRadioVolumeSlider(int p) override { radioVolumeSlider = p; }
    void setBufferSlider(int p) override { bufferSlider = p; }
    void setPlayAtStartupAction(bool c, const QString& cap, const QString& hint) override {
        playAtStartupChecked = c;
        playAtStartupCaption = cap;
        playAtStartupHint = hint;
    }
    bool restartOnSignalLoss() const override { return restartOnSignalLossChecked; }
    void setRestartOnSignalLoss(bool c) override { restartOnSignalLossChecked = c; }
    void checkFftItem(int q) override { fftItem = q; }
    void checkKeepHistoryAction() override { keepHistoryChecked = true; }
    void setSpectrumCaption(const QString& t) override { spectrumCaption = t; }
    bool nothingPlayedYet() const override { return nothingPlayed; }
    void setReapplying(bool on) override { reapplying = on; }
    void enterFullBuffer() override { fullBuffer = true; }
    void readHistory() override { ++historyReads; }
    void writeHistory() override { ++historyWrites; }
    void clearHistoryMemo() override { ++memoCleared; }
    void restartProgram() override { ++restarts; }
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, and comparisons then fail instead of
    // stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QList<QByteArray> linesOf(const QByteArray& bytes) {
    // Drops the empty piece after the final line break and one trailing CR per line. So
    // "a\r\nb\r\n" gives two lines, and the count equals the lines written.
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (auto& l : lines)
        if (l.endsWith('\r')) l.chop(1);
    return lines;
}

// The 30 lines of a fresh file, with Volume in the user's number format.
QByteArray freshFile(const QString& version) {
    // The volume is written with the system locale's decimal point, e.g. "0.2000" or "0,2000".
    const QString dp = QLocale::system().decimalPoint();
    const QString my = (QStringLiteral("Tembrola ") + version.left(8)).leftJustified(19, ' ');
    return testsupport::settingsFile({{"Volume", "0" + dp + "2000"}, {"MyString", my}});
}

struct Folders {
    QTemporaryDir root;
    QString exe, docs;
    ReadContext ctx;
    // Each Folders owns its own temporary root with bin and Documents subfolders, removed when it
    // goes out of scope. The context points the reader at them, with a fixed version.
    Folders() {
        exe = root.path() + "/bin";
        docs = root.path() + "/Documents";
        QDir().mkpath(exe);
        QDir().mkpath(docs);
        ctx.ProgramVersion = "1.9.3.0";
        ctx.exeFolder = exe;
        ctx.documentsFolder = docs;
    }
    QString exeIni() const { return exe + "/Settings.ini"; }
    QString docsIni() const { return docs + "/Tembrola/Settings.ini"; }
};

}  // namespace

TEST(SettingsFile, FirstStartWritesThirtyExactLinesBesideTheBinary) {
    Folders f;
    FakeHost host;
    Settings s;
    // The caption must be preset before reading, as in the other tests, so the reader can compare
    // it with the default.
    s.MyString = defaultMyString(f.ctx);
    SettingsState st;
    readSettings(host, s, st, f.ctx);
    EXPECT_EQ(readAll(f.exeIni()), freshFile("1.9.3.0"));
    EXPECT_EQ(host.centred, 1);
    // A first start shows the full window (height 308) centred once. The radio slider follows
    // Volume 0.2 as 20, and the buffer slider follows PreLoading 50 as -50.
    EXPECT_EQ(host.height, 308);
    EXPECT_EQ(host.radioVolumeSlider, 20);
    EXPECT_EQ(host.bufferSlider, -50);
    EXPECT_FALSE(st.FolderSwitched);
    EXPECT_EQ(dataFolder(s, f.ctx), f.exe + "/");
    // A writable binary folder keeps everything beside it; no Documents folder may appear.
    EXPECT_FALSE(QFile::exists(f.docs + "/Tembrola"));
}

// Each case: the lines of a hand-made Settings.ini and what reading it must give.
struct ReadCase {
    const char* name;
    QList<QByteArray> lines;  // the bytes of each line, joined with CR LF
    // Runs after reading, with the record, the host and the state as the reader left them.
    std::function<void(const Settings&, const FakeHost&, const SettingsState&)> check;
    // Runs on the record and host before reading, to preset values the file must not override;
    // null when a case needs none.
    std::function<void(Settings&, FakeHost&)> before = nullptr;
};

static QList<QByteArray> fileWith(std::initializer_list<std::pair<int, QByteArray>> changes) {
    QList<QByteArray> lines = linesOf(freshFile("1.9.3.0"));
    // Line numbers are 1-based, as in the file, so {4, ...} replaces the Volume line at index 3.
    for (auto& [n, text] : changes) lines[n - 1] = text;
    return lines;
}

TEST(SettingsFile, ReadsHandMadeFiles) {
    const QString dp = QLocale::system().decimalPoint();
    const std::vector<ReadCase> cases = {
        {"grouped numbers are no volume",
         fileWith({{4, "Volume=1" + QLocale::system().groupSeparator().toUtf8() + "000"}}),
         [](const Settings& s, const FakeHost& h, const SettingsState&) {
             // "1 000" with a group separator is not a plain decimal number, so the failure value
             // 0.2 is used.
             EXPECT_FLOAT_EQ(s.Volume, 0.2f);
             EXPECT_EQ(h.radioVolumeSlider, 20);
         }},
        {"values and clamps",
         fileWith({{1, "Left=-120"},
                   {3, "SpecType=25"},
                   {13, "FadeOut=15000"},
                   {14, "FadeIn=0"},
                   {20, "LengthNameStationOnBtn=0"},
                   {21, "LevenIndexMax=7"},
                   {24, "BackUpCount=1"},
                   {25, "PreLoading=5 (0..99)"},
                   {28, "Window=1 (0 -full, 1 -short)"},
                   {30, "fft=7"}}),
         [](const Settings& s, const FakeHost& h, const SettingsState&) {
             // Negative positions are kept as read; the window is moved to Left -120.
             EXPECT_EQ(s.Left, -120);
             EXPECT_EQ(h.pos, QPoint(-120, 20));
             // Out-of-range values here come back as 1 (SpecType 25, fft 7, FadeIn 0,
             // LengthNameStationOnBtn 0). FadeOut 15000 comes back as 1500, and BackUpCount 1 is
             // raised to 2.
             EXPECT_EQ(s.SpecType, 1);
             EXPECT_EQ(s.FadeOut, 1500);
             EXPECT_EQ(s.FadeIn, 1);
             EXPECT_EQ(s.LengthNameStationOnBtn, 1);
             EXPECT_EQ(s.LevenIndexMax, 7);
             EXPECT_EQ(s.BackUpCount, 2);
             EXPECT_EQ(s.PreLoading, 5);
             // A buffer below full moves the slider to minus the percentage, 5 → -5.
             EXPECT_EQ(h.bufferSlider, -5);
             EXPECT_EQ(s.Window, 1);
             // Window=1 is the short window, 138 high, against 308 for the full one.
             EXPECT_EQ(h.height, 138);
             EXPECT_EQ(s.fft, 1);
             EXPECT_EQ(h.fftItem, 1);
         }},
        {"upper clamps",
         fileWith({{20, "LengthNameStationOnBtn=40"},
                   {21, "LevenIndexMax=9"},
                   {22, "TypeCompare=8"},
                   {23, "TypeOpenDialog=5 (0 -winxp_style, 1 -winvista_style)"},
                   {24, "BackUpCount=30"},
                   {26, "SystemSounds=4"},
                   {6, "TopMost=3"},
                   {5, "RandInfo=5"},
                   {16, "AutoRun=2"},
                   {25, "PreLoading=99 (0..99)"}}),
         [](const Settings& s, const FakeHost& h, const SettingsState&) {
             // Each value above its range is limited: 40 → 15, 8 → 2, 5 → 1, 30 → 20, 4 → 1.
             // TopMost 3 and AutoRun 2 fall to 0 rather than to their top value 1.
             EXPECT_EQ(s.LengthNameStationOnBtn, 15);
             EXPECT_EQ(s.TypeCompare, 2);
             EXPECT_EQ(s.TypeOpenDialog, 1);
             EXPECT_EQ(s.BackUpCount, 20);
             EXPECT_EQ(s.SystemSounds, 1);
             EXPECT_EQ(s.TopMost, 0);
             EXPECT_EQ(s.RandInfo, 1);
             EXPECT_EQ(s.AutoRun, 0);
             EXPECT_EQ(s.PreLoading, 99);
             // PreLoading at its maximum 99 switches to the full buffer and puts the slider at
             // -100.
             EXPECT_TRUE(h.fullBuffer);
             EXPECT_EQ(h.bufferSlider, -100);
         }},
        {"bare values read like keyed ones",
         fileWith({{1, "77"},
                   {2, "88"},
                   {3, "4"},
                   {4, "0" + dp.toUtf8() + "5"},
                   {5, "2"},
                   {12, "1"},
                   {15, codepage::toAnsi(QStringLiteral("Моя станция"))},
                   {19, "12"}}),
         [](const Settings& s, const FakeHost& h, const SettingsState&) {
             EXPECT_EQ(h.pos, QPoint(77, 88));
             EXPECT_EQ(s.SpecType, 4);
             EXPECT_FLOAT_EQ(s.Volume, 0.5f);
             EXPECT_EQ(h.radioVolumeSlider, 50);
             EXPECT_EQ(s.SaveHistoryCheck, 1);
             // SaveHistoryCheck=1 must also tick the menu action and read the history exactly
             // once.
             EXPECT_TRUE(h.keepHistoryChecked);
             EXPECT_EQ(h.historyReads, 1);
             EXPECT_EQ(s.AutoPlayStation, 12);
             // The caption, written in the ANSI code page, comes back decoded, padded to 19
             // characters, and shown as the spectrum caption.
             EXPECT_EQ(s.MyString, QString("Моя станция").leftJustified(19, ' '));
             EXPECT_EQ(h.spectrumCaption, s.MyString);
         }},
        {"default caption follows the version", fileWith({{15, "MyString=Tembrola 0.1.0.0   "}}),
         [](const Settings& s, const FakeHost&, const SettingsState&) {
             // A caption that is the default text of another version is replaced by the current
             // version's default.
             EXPECT_EQ(s.MyString, "Tembrola 1.9.3.0   ");
         }},
        {"station number out of range switches autostart station off",
         fileWith({{18, "AutoRunStation=1"}, {19, "AutoPlayStation=25"}}),
         [](const Settings& s, const FakeHost& h, const SettingsState&) {
             // A station number of 25 is out of range. It switches AutoRunStation off but is
             // itself kept as read, and the action still gets the checked state and texts expected
             // here.
             EXPECT_EQ(s.AutoRunStation, 0);
             EXPECT_EQ(s.AutoPlayStation, 25);
             EXPECT_TRUE(h.playAtStartupChecked);
             EXPECT_EQ(h.playAtStartupCaption, "Станция вкл.");
             EXPECT_EQ(h.playAtStartupHint, "При автозагрузке включится радиостанция");
         }},
        {"proxy switch needs a proxy; password kept byte for byte",
         fileWith({{10, "UseProxy=1"}, {11, QByteArray("PasswordProxy=a b\xb6\xe9", 19)}}),
         [](const Settings& s, const FakeHost&, const SettingsState& st) {
             // The proxy switch is turned off when no proxy address is set, as in the fresh file.
             EXPECT_EQ(s.UseProxy, 0);
             // The stored bytes are kept exactly as read, for writing back. The record holds the
             // unescaped form: the blank becomes NUL and 0xb6 becomes a line feed.
             EXPECT_EQ(st.PasswordProxyStored, QByteArray("a b\xb6\xe9", 5));
             EXPECT_EQ(s.PasswordProxy, QByteArray("a\0b\n\xe9", 5));
         }},
        {"proxy fields cut to their lengths, switch kept",
         fileWith(
             {{7, "AdressProxy=192.168.100.200:77"}, {8, "PortProxy=8080123"}, {10, "UseProxy=1"}}),
         [](const Settings& s, const FakeHost&, const SettingsState&) {
             // The address is cut to 15 characters and the port to 5 ("8080123" → "80801"). With
             // an address present the switch stays on.
             EXPECT_EQ(s.AdressProxy, "192.168.100.200");
             EXPECT_EQ(s.PortProxy, "80801");
             EXPECT_EQ(s.UseProxy, 1);
         }},
        {"no lines 29 and 30: values kept", fileWith({}).mid(0, 28),
         [](const Settings& s, const FakeHost&, const SettingsState&) {
             EXPECT_EQ(s.fft, 3);
             EXPECT_EQ(s.RestartLostSignal,
                       0);  // taken from restartOnSignalLossAction when written
         },
         [](Settings& s, FakeHost&) { s.fft = 3; }},
        {"restart on lost signal checks restartOnSignalLossAction",
         fileWith({{29, "RestartLostSignal=5"}}),
         [](const Settings& s, const FakeHost& h, const SettingsState&) {
             // Any non-zero RestartLostSignal reads as 1 and ticks the action.
             EXPECT_TRUE(h.restartOnSignalLossChecked);
             EXPECT_EQ(s.RestartLostSignal, 1);
         }},
        {"volume is not re-applied once a station has played",
         fileWith({{4, "Volume=0" + dp.toUtf8() + "9"}}),
         [](const Settings& s, const FakeHost&, const SettingsState&) {
             // Once a station has played, the file's 0.9 is ignored and the preset 0.33 stays.
             EXPECT_FLOAT_EQ(s.Volume, 0.33f);
         },
         [](Settings& s, FakeHost& h) {
             s.Volume = 0.33f;
             h.nothingPlayed = false;
         }},
        {"empty file gives the failure values",
         {},
         [](const Settings& s, const FakeHost& h, const SettingsState&) {
             // An empty file gives the failure values; pos (0, 0) shows the window was moved
             // there, not centred.
             EXPECT_EQ(h.pos, QPoint(0, 0));
             EXPECT_EQ(s.SpecType, 1);
             EXPECT_FLOAT_EQ(s.Volume, 0.2f);
             EXPECT_EQ(s.FadeOut, 1500);
             EXPECT_EQ(s.FadeIn, 4000);
             EXPECT_EQ(s.PreLoading, 50);
             EXPECT_EQ(s.Portable, 1);
             EXPECT_EQ(s.LengthNameStationOnBtn, 9);
             EXPECT_EQ(s.BackUpCount, 10);
             EXPECT_EQ(s.TypeOpenDialog, 1);
             EXPECT_EQ(s.MyString, "Tembrola 1.9.3.0   ");
             EXPECT_EQ(h.playAtStartupCaption, "Станция выкл.");
         }},
        {"foreign binary file",
         {QByteArray("\x7f"
                     "ELF\x02\x01\x01\0\0\0\xff\xfe",
                     12),
          QByteArray(100000, 'x'), QByteArray("\r\r\r"), QByteArray("PreLoading=-7")},
         [](const Settings& s, const FakeHost&, const SettingsState&) {
             // Binary junk, a 100000-byte line, bare CRs and a negative PreLoading all give the
             // failure values, without throwing.
             EXPECT_EQ(s.SpecType, 1);
             EXPECT_EQ(s.Portable, 1);
             EXPECT_EQ(s.PreLoading, 50);
             EXPECT_EQ(s.MyString.size(), 19);
         }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        QByteArray bytes;
        // Lines are joined with CR LF, the line ending the reader is tested with.
        for (const QByteArray& l : c.lines) bytes += l + "\r\n";
        writeAll(f.exeIni(), bytes);
        FakeHost host;
        Settings s;
        s.MyString = defaultMyString(f.ctx);
        if (c.before) c.before(s, host);
        SettingsState st;
        // No case may throw; the check then sees whatever was read.
        ASSERT_NO_THROW(readSettings(host, s, st, f.ctx));
        c.check(s, host, st);
        // Whatever was read, the file now holds the 30 normalised lines, and reading it
        // again gives the same record.
        const QByteArray written = readAll(f.exeIni());
        // Whatever was read, the file is rewritten as exactly 30 lines ending in CR LF.
        EXPECT_EQ(linesOf(written).size(), 30);
        EXPECT_TRUE(written.endsWith("\r\n"));
        // Reading the written file again, with copies of the record and host, must leave it byte
        // for byte the same, so the normalised form is stable.
        Settings again = s;
        FakeHost host2 = host;
        readSettings(host2, again, st, f.ctx);
        EXPECT_EQ(readAll(f.exeIni()), written);
    }
}

// The Volume line: only a plain decimal number in the user's format is a volume; anything
// else gives the failure value 0.2. Each row: the value part of line 4, the volume read
// (none: the failure value) and the radio slider's position.
TEST(SettingsFile, VolumeLineTakesOnlyPlainDecimalNumbers) {
    const QByteArray dp = QLocale::system().decimalPoint().toUtf8();
    // The separator the system locale does not use, so a number in the wrong format is tested
    // whatever the locale.
    const QByteArray otherSeparator = dp == "." ? "," : ".";
    struct VolumeCase {
        QByteArray value;
        std::optional<float> volume;
        int slider;
    };
    const std::vector<VolumeCase> cases = {
        {"0" + dp + "75", 0.75f, 75},
        {"1", 1.0f, 100},
        {" 0" + dp + "3", 0.3f, 30},
        {"0" + dp + "2000", 0.2f, 20},
        {"-0" + dp + "5", -0.5f, 0},
        {"999999", 999999.0f, 100},
        {"1e+30", std::nullopt, 20},
        {"9e+99", std::nullopt, 20},
        {"1e5", std::nullopt, 20},
        {"1E-3", std::nullopt, 20},
        {"nan", std::nullopt, 20},
        {"NaN", std::nullopt, 20},
        {"inf", std::nullopt, 20},
        {"-inf", std::nullopt, 20},
        {"+Inf", std::nullopt, 20},
        {"0x1p3", std::nullopt, 20},
        {"0" + otherSeparator + "5", std::nullopt, 20},
        {"0" + dp + "5" + dp + "5", std::nullopt, 20},
        {dp, std::nullopt, 20},
        {"-", std::nullopt, 20},
        {"", std::nullopt, 20},
    };
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        Folders f;
        QByteArray bytes;
        for (const QByteArray& l : fileWith({{4, "Volume=" + c.value}})) bytes += l + "\r\n";
        writeAll(f.exeIni(), bytes);
        FakeHost host;
        Settings s;
        SettingsState st;
        ASSERT_NO_THROW(readSettings(host, s, st, f.ctx));
        // Rows without a volume expect the failure value 0.2.
        EXPECT_FLOAT_EQ(s.Volume, c.volume.value_or(0.2f));
        // The slider is kept to 0..100 even when the volume is not: -0.5 gives 0, 999999 gives
        // 100.
        EXPECT_EQ(host.radioVolumeSlider, c.slider);
    }
}

// Settings.ini holds the proxy login: it is the owner's alone, whatever the umask, and so is
// the program's data folder in Documents. Files and folders made before are corrected.
TEST(SettingsFile, SettingsFileAndDataFolderArePrivate) {
    // With umask 022, plain creation would give files 0644 and folders 0755, so the 0600 and 0700
    // checks below show explicit modes. The old mask is restored at the end.
    const mode_t oldMask = ::umask(022);
    const auto mode = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        // Only the permission bits, including setuid, setgid and sticky, so a stray special bit
        // also fails the check.
        return st.st_mode & 07777;
    };
    {
        // A fresh start beside the binary.
        Folders f;
        FakeHost host;
        Settings s;
        SettingsState st;
        readSettings(host, s, st, f.ctx);
        EXPECT_EQ(mode(f.exeIni()), 0600u);
        // The binary's folder keeps the umask's 0755.
        EXPECT_EQ(mode(f.exe), 0755u);  // the binary's folder is not the program's to change
        // A file of an older version, readable by all, is corrected at the next start.
        ASSERT_EQ(::chmod(QFile::encodeName(f.exeIni()).constData(), 0644), 0);
        Settings again;
        readSettings(host, again, st, f.ctx);
        // A file opened to others is closed again by the next read.
        EXPECT_EQ(mode(f.exeIni()), 0600u);
        // And each later write keeps it so.
        ASSERT_EQ(::chmod(QFile::encodeName(f.exeIni()).constData(), 0644), 0);
        EXPECT_TRUE(writeSettings(host, again, st, f.ctx));
        // A write also resets the mode to 0600.
        EXPECT_EQ(mode(f.exeIni()), 0600u);
    }
    {
        // The Documents folder made by the program, and the file in it.
        Folders f;
        QByteArray bytes;
        // Portable=0 switches the data to the Documents folder at this read.
        for (const QByteArray& l : fileWith({{27, "Portable=0 (0 -false, 1 -true)"}}))
            bytes += l + "\r\n";
        writeAll(f.exeIni(), bytes);
        ASSERT_EQ(::chmod(QFile::encodeName(f.exeIni()).constData(), 0644), 0);
        FakeHost host;
        Settings s;
        SettingsState st;
        readSettings(host, s, st, f.ctx);
        ASSERT_TRUE(st.FolderSwitched);
        EXPECT_EQ(mode(f.docs + "/Tembrola"), 0700u);
        EXPECT_EQ(mode(f.docsIni()), 0600u);
        // The file beside the binary is only read in this mode, yet it is also set to 0600.
        EXPECT_EQ(mode(f.exeIni()), 0600u);  // read only, but it may hold a password too
        // The user's Documents folder itself keeps its mode; only the program's subfolder is made
        // private.
        EXPECT_EQ(mode(f.docs), 0755u);
        // A folder and file made open to others are closed again.
        ASSERT_EQ(::chmod(QFile::encodeName(f.docs + "/Tembrola").constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(f.docsIni()).constData(), 0644), 0);
        Settings again;
        SettingsState st2;
        // A later start corrects both back to 0700 and 0600.
        readSettings(host, again, st2, f.ctx);
        EXPECT_EQ(mode(f.docs + "/Tembrola"), 0700u);
        EXPECT_EQ(mode(f.docsIni()), 0600u);
    }
    ::umask(oldMask);
}

TEST(SettingsFile, UnchangedPasswordIsWrittenBackByteForByte) {
    Folders f;
    const QByteArray stored("x y\xb6\xb6z\x01\xff", 8);
    QByteArray bytes;
    for (const QByteArray& l : fileWith({{11, "PasswordProxy=" + stored}})) bytes += l + "\r\n";
    writeAll(f.exeIni(), bytes);
    FakeHost host;
    Settings s;
    SettingsState st;
    readSettings(host, s, st, f.ctx);
    // After the read rewrote the file, the stored password line, escapes and high bytes included,
    // is exactly as it was.
    EXPECT_EQ(linesOf(readAll(f.exeIni())).at(10), "PasswordProxy=" + stored);
    // An edited password is written in its stored form and becomes the stored value.
    s.PasswordProxy = QByteArray("n\new", 4);
    st.PasswordProxyChanged = true;
    ASSERT_TRUE(writeSettings(host, s, st, f.ctx));
    EXPECT_FALSE(st.PasswordProxyChanged);
    // With this host the stored form of "n\new" is its escaped bytes: the line feed becomes 0xb6.
    EXPECT_EQ(linesOf(readAll(f.exeIni())).at(10), QByteArray("PasswordProxy=n\xb6"
                                                              "ew"));
    // The stored value is updated and the changed flag cleared, so the next unchanged write
    // repeats these bytes.
    EXPECT_EQ(st.PasswordProxyStored, QByteArray("n\xb6"
                                                 "ew"));
}

// Passwords whose scrambled bytes are the line's own marks: line feed, "¶", blank, NUL,
// CR and the escape byte, alone, in runs and at the ends, up to the 255-byte limit.
TEST(SettingsFile, EveryPasswordSurvivesSaveRestartAndRead) {
    struct ScramblingHost : FakeHost {
        // The same fixed key for both directions, since scrambling twice gives the data back.
        const QString key = QStringLiteral("L000OM-BRAE0T");
        QByteArray scramblePassword(const QByteArray& b) override {
            return proxypassword::scrambleText(b, key);
        }
        QByteArray unscramblePassword(const QByteArray& b) override {
            return proxypassword::scrambleText(b, key);
        }
    } host;
    QByteArray every;
    // Byte values 0..254: 255 bytes, the password length limit.
    for (int b = 0; b < 255; ++b) every += static_cast<char>(b);
    const std::vector<QByteArray> scrambledForms = {
        QByteArray(),
        QByteArray("\n"),
        QByteArray(" "),
        QByteArray(1, '\0'),
        QByteArray("\r"),
        QByteArray("\xb6"),
        QByteArray("\x7f"),
        QByteArray("\x7f"
                   "b"),
        QByteArray("a \n\r\xb6\x7fz"),
        QByteArray(255, '\n'),
        QByteArray(255, ' '),
        QByteArray(255, '\xb6'),
        QByteArray(255, '\x7f'),
        QByteArray(255, '\0'),
        every,
    };
    std::vector<QByteArray> passwords = {"p@ss:w rd", every.mid(1), QByteArray(255, 'x')};
    // The scramble is its own inverse: these passwords scramble to the forms above.
    for (const QByteArray& form : scrambledForms) passwords.push_back(host.scramblePassword(form));
    for (const QByteArray& password : passwords) {
        SCOPED_TRACE(password.toHex().toStdString());
        Folders f;
        Settings s;
        SettingsState st;
        // The first read in fresh folders creates the file that the write then replaces.
        readSettings(host, s, st, f.ctx);
        s.PasswordProxy = password;
        st.PasswordProxyChanged = true;
        ASSERT_TRUE(writeSettings(host, s, st, f.ctx));
        // Run 0 reads the file the write made, and its read rewrites it. Run 1 then checks that
        // this rewrite kept the same stored bytes.
        for (int run = 0; run < 2; ++run) {  // a restart, and one more after it wrote the file
            Settings again;
            SettingsState st2;
            readSettings(host, again, st2, f.ctx);
            EXPECT_EQ(again.PasswordProxy, password);
            EXPECT_EQ(st2.PasswordProxyStored, st.PasswordProxyStored);
        }
        EXPECT_EQ(linesOf(readAll(f.exeIni())).size(), 30);
    }
}

TEST(SettingsFile, PortableZeroMovesToDocuments) {
    Folders f;
    QList<QByteArray> lines = fileWith({{27, "Portable=0 (0 -false, 1 -true)"}, {3, "SpecType=7"}});
    QByteArray bytes;
    for (auto& l : lines) bytes += l + "\r\n";
    writeAll(f.exeIni(), bytes);
    FakeHost host;
    Settings s;
    SettingsState st;
    readSettings(host, s, st, f.ctx);
    // Portable=0 read beside the binary switches the data folder to Documents at this very start.
    EXPECT_TRUE(st.FolderSwitched);
    EXPECT_EQ(s.Portable, 0);
    EXPECT_EQ(dataFolder(s, f.ctx), f.docs + "/Tembrola/");
    // Created from the values just read.
    const QList<QByteArray> docsLines = linesOf(readAll(f.docsIni()));
    ASSERT_EQ(docsLines.size(), 30);
    // The Documents file is created from the values just read, so SpecType 7 carries over.
    EXPECT_EQ(docsLines.at(26), "Portable=0 (0 -false, 1 -true)");
    EXPECT_EQ(docsLines.at(2), "SpecType=7");
    EXPECT_EQ(readAll(f.exeIni()), bytes);  // the file beside the binary is left alone

    // The Documents copy saying Portable=1 does not move the folder back at the next start.
    QList<QByteArray> docs = docsLines;
    docs[26] = "Portable=1 (0 -false, 1 -true)";
    docs[2] = "SpecType=9";
    bytes.clear();
    for (auto& l : docs) bytes += l + "\r\n";
    writeAll(f.docsIni(), bytes);
    FakeHost host2;
    Settings s2;
    SettingsState st2;
    readSettings(host2, s2, st2, f.ctx);
    // Portable=1 in the Documents copy is overridden: it is read as 0 and written back as 0, while
    // other values such as SpecType 9 are taken.
    EXPECT_EQ(s2.Portable, 0);
    EXPECT_EQ(s2.SpecType, 9);
    EXPECT_EQ(linesOf(readAll(f.docsIni())).at(26), "Portable=0 (0 -false, 1 -true)");

    // Re-reading in Documents mode ends with a restart; the history switch is honoured.
    st2.HistorySettingChanged = true;
    // In Documents mode a re-read ends in a restart. Before it, the pending history change clears
    // the memo, writes the history once and clears the flag, and the reapplying state is switched
    // off.
    reloadSettings(host2, s2, st2, f.ctx);
    EXPECT_EQ(host2.restarts, 1);
    EXPECT_EQ(host2.memoCleared, 1);
    EXPECT_EQ(host2.historyWrites, 1);
    EXPECT_FALSE(st2.HistorySettingChanged);
    EXPECT_FALSE(host2.reapplying);
}

TEST(SettingsFile, PortableReReadDoesNotRestart) {
    Folders f;
    FakeHost host;
    Settings s;
    SettingsState st;
    readSettings(host, s, st, f.ctx);
    // A re-read in the binary's folder applies the values in place, with no restart.
    reloadSettings(host, s, st, f.ctx);
    EXPECT_EQ(host.restarts, 0);
    EXPECT_FALSE(host.reapplying);
}

// An installed copy run by the administrator, who may write the system's program folders:
// its data still go to Documents, never beside the binary.
TEST(SettingsFile, BinaryInTheSystemsProgramFoldersKeepsDataInDocuments) {
    Folders f;
    Settings s;
    // "/usr/local/bin/" checks that a trailing slash still matches. The record keeps its default
    // Portable throughout.
    for (const char* folder : {"/usr/bin", "/usr/local/bin/", "/bin", "/sbin"}) {
        SCOPED_TRACE(folder);
        f.ctx.exeFolder = QString::fromLatin1(folder);
        EXPECT_EQ(dataFolder(s, f.ctx), f.docs + "/Tembrola/");
    }
}

TEST(SettingsFile, BinaryInAFolderWeCannotWriteKeepsDataInDocuments) {
    Folders f;
    f.ctx.exeFolder = "/proc/1";  // never writable, not even for root
    // Root may write almost anywhere, so the test is skipped where /proc/1 turns out writable.
    if (::access("/proc/1", W_OK) == 0) GTEST_SKIP() << "/proc/1 is writable here";
    FakeHost host;
    Settings s;
    SettingsState st;
    ASSERT_NO_THROW(readSettings(host, s, st, f.ctx));
    EXPECT_EQ(dataFolder(s, f.ctx), f.docs + "/Tembrola/");
    EXPECT_EQ(linesOf(readAll(f.docsIni())).size(), 30);
    // The move here comes from the unwritable binary folder, not from Portable=0, so
    // FolderSwitched stays false.
    EXPECT_FALSE(st.FolderSwitched);
    // A fresh account without a Documents folder: it is made.
    QDir(f.docs).removeRecursively();
    Settings s2;
    // The Documents folder and the program's subfolder are created when missing.
    ASSERT_NO_THROW(readSettings(host, s2, st, f.ctx));
    EXPECT_EQ(linesOf(readAll(f.docsIni())).size(), 30);
}

TEST(SettingsFile, UnwritableDataFolderRaisesTheSystemError) {
    Folders f;
    // A missing binary folder counts as unwritable, and a Documents path that is a plain file
    // cannot hold the data folder.
    f.ctx.exeFolder = f.root.path() + "/missing";  // not there: not writable
    writeAll(f.root.path() + "/plainfile", "x");
    f.ctx.documentsFolder = f.root.path() + "/plainfile";  // Documents is not a folder
    FakeHost host;
    Settings s;
    SettingsState st;
    try {
        readSettings(host, s, st, f.ctx);
        FAIL() << "no error";
    } catch (const SettingsIoError& e) {
        // The exception carries the system's text for ENOTDIR in the local encoding.
        EXPECT_EQ(e.message(), QString::fromLocal8Bit(strerror(ENOTDIR)));
    }
    // A Settings.ini that is a folder cannot be read either.
    Folders g;
    // A folder under Settings.ini's name makes both reading and re-reading throw.
    QDir().mkpath(g.exeIni());
    FakeHost host2;
    Settings s2;
    EXPECT_THROW(readSettings(host2, s2, st, g.ctx), SettingsIoError);
    // Ctrl+U meets the same error; the window is not left re-applying.
    EXPECT_THROW(reloadSettings(host2, s2, st, g.ctx), SettingsIoError);
    // Even after the throw the window must be left out of the reapplying state.
    EXPECT_FALSE(host2.reapplying);
}

TEST(SettingsFile, SystemFoldersAreTheBinarysAndTheXdgDocuments) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // HOME and the config folder point at a temporary home, so the Documents folder is found
    // inside it; both variables are restored afterwards.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    const ReadContext ctx;  // no overrides
    EXPECT_EQ(documentsDataFolder(ctx), home.path() + "/Documents/Tembrola/");
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    // The binary folder is the folder of the running test program.
    EXPECT_EQ(executableFolder(ctx), QString(TEMBROLA_BINARY_DIR) + "/tests/");
}

// A write that fails half-way (here: the file size limit, like a full disk) leaves the
// previous file whole and no temporary file behind.
TEST(SettingsFile, FailedWriteKeepsTheOldFile) {
    Folders f;
    FakeHost host;
    Settings s;
    SettingsState st;
    readSettings(host, s, st, f.ctx);
    const QByteArray before = readAll(f.exeIni());
    ASSERT_EQ(linesOf(before).size(), 30);

    // The child carries the size limit, so the parent keeps writing freely and can inspect the
    // result.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, passing the limit makes the write fail with an error instead of
        // killing the child.
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{100, 100};
        setrlimit(RLIMIT_FSIZE, &lim);
        s.SpecType = 9;
        // Exit code 0 means writeSettings reported failure, which is what the parent expects.
        _exit(writeSettings(host, s, st, f.ctx) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed";
    EXPECT_EQ(readAll(f.exeIni()), before);
    // Hidden files are listed too, so a leftover temporary file of any name shows up beside
    // Settings.ini.
    EXPECT_EQ(QDir(f.exe).entryList(QDir::Files | QDir::Hidden), QStringList{"Settings.ini"});
}
