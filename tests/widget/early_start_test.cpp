// The station a launch will start, worked out from the files before the window exists: the
// restart marker's, else the start-up station the settings ask for; nothing is written,
// created or deleted on the way.
#include "app/early_start.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "settings_template.h"
#include "stations/station_archive.h"
#include "stations/station_presets.h"

namespace {

QByteArray buttonFile(int i) {
    return "Station " + QByteArray::number(i) + "\r\nName\r\nhttp://127.0.0.1:9/" +
           QByteArray::number(i) + "\r\n";
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// MyStations.inf: 14 header lines, then the links.
const char kHeaderOnly[] =
    "#1\r\n#2\r\n#3\r\n#4\r\n#5\r\n#6\r\n#7\r\n#8\r\n#9\r\n#10\r\n#11\r\n#12\r\n#13\r\n#14\r\n";
const char kArchive[] =
    "#1\r\n#2\r\n#3\r\n#4\r\n#5\r\n#6\r\n#7\r\n#8\r\n#9\r\n#10\r\n#11\r\n#12\r\n#13\r\n#14\r\n"
    "http://127.0.0.1:9/first\r\nhttp://127.0.0.1:9/last\r\n";

}  // namespace

TEST(EarlyStart, FindsTheStationTheLaunchWillStartWithoutTouchingAnyFile) {
    struct Case {
        const char* name;
        const char* marker;  // null: no restart marker
        const char* autoRun;
        const char* autoPlay;
        const char* useProxy;
        bool settingsFile;
        QByteArray url;                 // expected
        const char* archive = nullptr;  // MyStations.inf; null: none
    } cases[] = {
        {"nothing to start", nullptr, "0", "7", "0", true, {}},
        {"start-up station", nullptr, "1", "7", "0", true, "http://127.0.0.1:9/7"},
        {"start-up station through a proxy", nullptr, "1", "7", "1", true, {}},
        {"marker wins over the start-up station", "3\r\n", "1", "7", "0", true,
         "http://127.0.0.1:9/3"},
        {"marker without settings", "12\r\n", "0", "0", "0", false, "http://127.0.0.1:9/12"},
        {"marker naming no button", "25\r\n", "1", "7", "0", true, {}},
        {"archive button: the archive's last link", "4\r\n", "0", "0", "0", true,
         "http://127.0.0.1:9/last", kArchive},
        {"archive button as the start-up station", nullptr, "1", "4", "0", true,
         "http://127.0.0.1:9/last", kArchive},
        {"archive button without its file: the default's last link", "4\r\n", "0", "0", "0", true,
         archive::entries(archive::defaultText()).last()},
        {"archive button with a header only", "4\r\n", "0", "0", "0", true, {}, kHeaderOnly},
        {"archive button through a proxy", "4\r\n", "0", "0", "1", true, {}, kArchive},
        {"button without a file: its preset", "19\r\n", "0", "0", "0", true,
         StationPresets().row(19).url},
        {"start-up station out of range", nullptr, "1", "40", "0", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path() + "/";
        QDir().mkpath(folder + "StationsBtn");
        for (int i = 0; i < 19; ++i)
            write(folder + "StationsBtn/" + QString::number(i) + ".ini", buttonFile(i));
        if (c.settingsFile)
            write(folder + "Settings.ini",
                  testsupport::settingsFile({{"AutoRunStation", c.autoRun},
                                             {"AutoPlayStation", c.autoPlay},
                                             {"UseProxy", c.useProxy},
                                             {"AdressProxy", "127.0.0.1"},
                                             {"PortProxy", "3128"}}));
        if (c.marker) write(folder + "fixplay.tmp", c.marker);
        if (c.archive) write(folder + "MyStations.inf", c.archive);
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QByteArray settingsBefore = read(folder + "Settings.ini");

        ReadContext ctx;
        ctx.exeFolder = dir.path();
        ctx.documentsFolder = dir.path() + "/Documents";
        EXPECT_EQ(c.url, startupStationUrl(ctx));

        EXPECT_EQ(before, QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
        EXPECT_EQ(settingsBefore, read(folder + "Settings.ini"));
        if (c.marker) {
            EXPECT_EQ(QByteArray(c.marker), read(folder + "fixplay.tmp"));
        }
    }
}
