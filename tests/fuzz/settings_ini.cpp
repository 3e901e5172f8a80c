// Settings.ini as the user (or a damaged disk) may leave it, read by the program in a
// folder of its own. Whatever the file held, the file the program writes back settles within
// a few starts and is then read and written unchanged: a start that moves to the Documents
// folder creates the file there from the values as read, before they are checked, and the
// Volume value, written as its single-precision value cut to four decimals, may come out
// a ten-thousandth lower a few times.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/settings_file.h"
#include "fuzz_input.h"

namespace {

struct Host : SettingsHost {
    QPoint pos{100, 200};
    QPoint windowPosition() const override { return pos; }
    void moveWindow(int left, int top) override { pos = {left, top}; }
    void moveToScreenCentre() override { pos = {10, 20}; }
    void setOuterHeight(int) override {}
    void setRadioVolumeSlider(int position) override {
        FUZZ_CHECK(position >= 0 && position <= 100);
    }
    void setBufferSlider(int position) override { FUZZ_CHECK(position >= -100 && position <= 0); }
    void setPlayAtStartupAction(bool, const QString&, const QString&) override {}
    bool restartOnSignalLoss() const override { return restart; }
    void setRestartOnSignalLoss(bool on) override { restart = on; }
    void checkFftItem(int quality) override { FUZZ_CHECK(quality >= 0 && quality <= 3); }
    void checkKeepHistoryAction() override {}
    bool nothingPlayedYet() const override { return true; }
    void setReapplying(bool) override {}
    bool restart = false;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One start of the program: the file it leaves in its data folder.
QByteArray start(const ReadContext& ctx) {
    Host host;
    Settings s;
    s.MyString = defaultMyString(ctx);
    SettingsState state;
    try {
        readSettings(host, s, state, ctx);
    } catch (const SettingsIoError&) {
        return "error";
    }
    return readAll(dataFolder(s, ctx) + "Settings.ini");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In memory where the system offers it: the files are written and synced on every run.
    static QTemporaryDir root(QDir(QStringLiteral("/dev/shm")).exists()
                                  ? QStringLiteral("/dev/shm/tembrola-fuzz-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/tembrola-fuzz-XXXXXX"));
    FUZZ_CHECK(root.isValid());
    ReadContext ctx;
    ctx.ProgramVersion = QStringLiteral("1.2.3.4");
    ctx.exeFolder = root.path() + "/bin";
    ctx.documentsFolder = root.path() + "/Documents";
    QDir(ctx.exeFolder).removeRecursively();
    QDir(ctx.documentsFolder).removeRecursively();
    QDir().mkpath(ctx.exeFolder);
    QDir().mkpath(ctx.documentsFolder);
    {
        QFile f(ctx.exeFolder + "/Settings.ini");
        FUZZ_CHECK(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    QByteArray previous = start(ctx);
    FUZZ_CHECK(previous != "error" && !previous.isEmpty());
    for (int starts = 1;; ++starts) {
        FUZZ_CHECK(starts <= 6);
        const QByteArray next = start(ctx);
        if (next == previous) break;
        previous = next;
    }
    return 0;
}
