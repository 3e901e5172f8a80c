// The station presets in the real player: the archive behind "URLBox" written at the first
// start, edited and played, and the station buttons' right-click menu.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "fixture.h"
#include "settings_template.h"
#include "stations/button_sets.h"
#include "player_process.h"
#include "settings_template.h"
#include "tone.h"
#include "wait.h"

namespace {

using e2e::mount;
using e2e::xdotool;
using testsupport::spinUntil;

// A desktop whose text editor records the files it is given.
struct RecordingEditor {
    QTemporaryDir dir;
    QString args() const {
        QFile f(dir.path() + "/editor.args");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
    std::map<QString, QString> environment() {
        const QString root = dir.path();
        QDir().mkpath(root + "/data/applications");
        QDir().mkpath(root + "/config");
        QFile script(root + "/editor.sh");
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/editor.args\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        QFile desktop(root + "/data/applications/org.example.Recorder.desktop");
        desktop.open(QIODevice::WriteOnly);
        desktop.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=\"" +
                      script.fileName().toUtf8() + "\" %f\n");
        desktop.close();
        QFile mime(root + "/config/mimeapps.list");
        mime.open(QIODevice::WriteOnly);
        mime.write("[Default Applications]\ntext/plain=org.example.Recorder.desktop;\n");
        mime.close();
        return {{"XDG_DATA_HOME", root + "/data"},
                {"XDG_DATA_DIRS", root + "/none"},
                {"XDG_CONFIG_HOME", root + "/config"},
                {"XDG_CONFIG_DIRS", root + "/none"}};
    }
};

QPoint stationCentre(int i) {
    return {7 + 6 + 51 * (i % 5) + 25, 2 + 15 + 21 * (i / 5) + 10};
}

void rightClickStation(e2e::PlayerProcess& p, int i) {
    const QPoint c = stationCentre(i);
    xdotool({"mousemove", "--window", p.window, QString::number(c.x()), QString::number(c.y()),
             "click", "3"});
}

TEST(StationPresets, TheArchiveIsWrittenAtFirstStartAndItsEditedLastLinkPlays) {
    REQUIRE_FIXTURE();
    RecordingEditor editor;
    e2e::PlayerProcess p({}, editor.environment());
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    // The first start writes the default list: 23 lines, no line end after the last.
    ASSERT_TRUE(spinUntil([&] { return p.file("MyStations.inf").count("\r\n") == 22; }, 10000));
    const QByteArray first = p.file("MyStations.inf");
    EXPECT_TRUE(first.startsWith("\xEF\xBB\xBF# *"));
    EXPECT_FALSE(first.endsWith("\n"));

    // "Редактировать" from the button's own menu opens the list in the text editor.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        const int from = p.size();
        rightClickStation(p, 4);
        ASSERT_GE(p.waitFor("ArchiveMenu", "", from, 5000), 0);
        QThread::msleep(400);
        xdotool({"key", "Down"});
        xdotool({"key", "Return"});
        opened = spinUntil([&] { return editor.args().endsWith("MyStations.inf"); }, 3000);
        if (!opened) xdotool({"key", "Escape"});
    }
    ASSERT_TRUE(opened) << "the editor was not started on the list";
    // The user adds a link at the end and saves; the next press plays it.
    p.writeFile("MyStations.inf", first + "\r\n" + mount("/mp3").toUtf8() + "\r\n");
    const int from = p.size();
    p.clickStation(4);
    EXPECT_GE(p.waitFor("ArchiveLink", mount("/mp3"), from, 10000), 0);
    EXPECT_GE(p.waitFor("Playing", "", from, 20000), 0);
}

TEST(StationPresets, APressWithAnEmptyListPlaysNothingAndSaysSo) {
    REQUIRE_FIXTURE();
    QByteArray header;
    for (int i = 0; i < 14; ++i) header += "# header\r\n";
    const std::map<QString, QByteArray> files{{"MyStations.inf", header}};
    e2e::PlayerProcess p(files);
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    const int from = p.size();
    p.clickStation(4);
    EXPECT_GE(p.waitFor("stationText", "В архиве радиостанций|нет ни одной ссылки", from, 10000),
              0);
    // The message comes after the read: by then a link taken from anywhere was traced.
    for (const e2e::TraceLine& l : p.trace().mid(from)) {
        EXPECT_NE(l.what, "ArchiveLink") << "a link was played: " << l.text.toStdString();
        EXPECT_NE(l.what, "Playing");
    }
}

// A start that plays "URLBox" (a restart while it played, or the start-up station) plays the
// archive's last link, which the start-up has not read yet when it presses the button.
TEST(StationPresets, AStartWithTheArchiveButtonPlaysTheArchivesLastLink) {
    REQUIRE_FIXTURE();
    QByteArray archive;
    for (int i = 0; i < 14; ++i) archive += "# header\r\n";
    archive += "http://127.0.0.1:9/not-this-one\r\n" + mount("/mp3").toUtf8() + "\r\n";
    struct Case {
        const char* name;
        std::map<QString, QByteArray> files;
    } cases[] = {
        {"restart marker 4", {{"fixplay.tmp", "4\r\n"}}},
        {"start-up station 4",
         {{"Settings.ini",
           testsupport::settingsFile({{"AutoRunStation", "1"}, {"AutoPlayStation", "4"}})}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.files["MyStations.inf"] = archive;
        e2e::PlayerProcess p(c.files);
        ASSERT_FALSE(p.window.isEmpty()) << "no main window";
        EXPECT_GE(p.waitFor("Station", "4", 0, 5000), 0);
        EXPECT_GE(p.waitFor("ArchiveLink", mount("/mp3"), 0, 10000), 0);
        EXPECT_GE(p.waitFor("stationText", "Test mp3", 0, 20000), 0) << "no station announced";
        EXPECT_GE(p.waitFor("Playing", "", 0, 20000), 0);
        EXPECT_EQ(p.waitFor("stationText", "В архиве радиостанций|нет ни одной ссылки", 0, 0), -1);
        // The sound reaches the sink.
        p.clickRadioVolumeNumber();
        EXPECT_TRUE(spinUntil([] { return tone::monitorLevel(0.3) > 300.0; }, 10000))
            << "the station is not audible";
    }
}

TEST(StationPresets, ARightClickOpensTheButtonsMenuAndRestoreIsGreyedWithoutAFile) {
    REQUIRE_FIXTURE();
    const std::map<QString, QByteArray> files{
        {"StationsBtn/7.ini", "Seven\r\nSeven FM\r\nhttp://127.0.0.1:1/\r\n"}};
    e2e::PlayerProcess p(files);
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    int from = p.size();
    rightClickStation(p, 2);
    EXPECT_GE(p.waitFor("StationMenu", "2 restore greyed", from, 5000), 0);
    xdotool({"key", "Escape"});
    QThread::msleep(300);
    from = p.size();
    rightClickStation(p, 7);
    EXPECT_GE(p.waitFor("StationMenu", "7 restore", from, 5000), 0);
    xdotool({"key", "Escape"});
    EXPECT_TRUE(QDir(p.dir.path() + "/StationsBtn_BackUp").exists());
}

// A set loaded from the buttons' menu: the buttons' files become the set's, byte for byte,
// the program starts again by itself, and the new copy plays the set's stations.
TEST(StationPresets, ALoadedSetReplacesTheFilesAndTheRestartedCopyPlaysIt) {
    REQUIRE_FIXTURE();
    // The set: buttons 1 and 3, packed as the program packs a set.
    QTemporaryDir setSource;
    const std::map<QString, QByteArray> set = {
        {"1.ini", e2e::stationFile("Loaded", "Loaded MP3", mount("/mp3")).toUtf8()},
        {"3.ini", e2e::stationFile("Three", "Loaded Ogg", mount("/ogg")).toUtf8()}};
    QDir().mkpath(setSource.path() + "/StationsBtn");
    for (const auto& [name, content] : set) {
        QFile f(setSource.path() + "/StationsBtn/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QString setFile = setSource.path() + "/set.btn";
    ASSERT_EQ(buttonsets::packButtonSet(setSource.path() + "/", setFile, 10),
              buttonsets::PackResult::Written);

    // The set in place: button 0 only. The program's own file dialog.
    e2e::PlayerProcess p(
        {{"StationsBtn/0.ini", e2e::stationFile("Old", "Old MP3", mount("/mp3")).toUtf8()},
         {"Settings.ini", testsupport::settingsFile({{"TypeOpenDialog", "0"}})}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    const QString pid = QString::number(p.process.processId());
    auto windowNamed = [&](const QString& name) {
        QString w;
        spinUntil(
            [&] {
                w = xdotool({"search", "--all", "--onlyvisible", "--pid", pid, "--name", name})
                        .section('\n', 0, 0);
                return !w.isEmpty();
            },
            10000, 200);
        return w;
    };
    // "Загрузить набор кнопок", the second item from the end of the button's menu.
    const int from = p.size();
    rightClickStation(p, 0);
    ASSERT_GE(p.waitFor([](const e2e::TraceLine& l) {
        return l.what == "StationMenu" && l.text.startsWith("0 ");
    }, from, 5000), 0);
    QThread::msleep(400);
    xdotool({"key", "Up", "Up", "Return"});
    const QString dialog = windowNamed("^Выберите файл с набором кнопок Tembrola$");
    ASSERT_FALSE(dialog.isEmpty()) << "no file dialog";
    QThread::msleep(400);
    xdotool({"windowfocus", "--sync", dialog});
    xdotool({"type", "--delay", "20", setFile});
    xdotool({"key", "Return"});
    ASSERT_GE(p.waitFor("Box", " Успешная загрузка!", from, 10000), 0) << "the set was not loaded";
    const QString box = windowNamed("Успешная загрузка");
    ASSERT_FALSE(box.isEmpty());
    xdotool({"windowfocus", "--sync", box});
    xdotool({"key", "Return"});
    ASSERT_TRUE(p.process.waitForFinished(15000)) << "the program did not end for its restart";
    p.expectExit(0);

    // The files are the set's.
    QStringList names = QDir(p.dir.path() + "/StationsBtn").entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(names, QStringList({"1.ini", "3.ini"}));
    for (const auto& [name, content] : set)
        EXPECT_EQ(p.file("StationsBtn/" + name), content) << name.toStdString();

    // The new copy, started by the old one, shows its window and plays the set's button 1.
    QString newWindow;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (qint64 copy : p.otherCopies())
                newWindow = xdotool({"search", "--all", "--onlyvisible", "--pid",
                                     QString::number(copy), "--name", "^Tembrola [0-9]"})
                                .section('\n', 0, 0);
            return !newWindow.isEmpty();
        },
        20000, 200))
        << "no new copy after the restart";
    p.window = newWindow;
    QThread::msleep(800);  // settled at its place
    const int again = p.size();
    p.clickStation(1);
    EXPECT_GE(p.waitFor("stationText", "Настраиваемся на волну радиостанции |Loaded MP3", again),
              0);
    EXPECT_GE(p.waitFor("Playing", "", again, 20000), 0);
}

}  // namespace
