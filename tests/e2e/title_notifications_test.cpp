// The desktop notification of a new title with the real player, the fixture's Icecast and a
// stand-in notification server on the fixture's session bus: nothing until the menu item
// switches it on; then one notification for each new title, each replacing the one before,
// none for an advertisement the auto-mute silences, an excluded title or a repeat; the choice
// survives a restart in the options file while Settings.ini keeps its 30 lines.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>

#include "notification_server.h"
#include "player_process.h"
#include "settings_template.h"
#include "wait.h"

namespace {

using e2e::mount;
using e2e::setTitle;
using e2e::stationFile;
using testsupport::NotifyCall;
using testsupport::spinUntil;

QByteArray settingsFile() {
    return testsupport::settingsFile(
        {{"Left", "100"}, {"Top", "100"}, {"MyString", ""}, {"SystemSounds", "0"}});
}

// Sets the mount's title and waits until the player shows it; the trace position after it.
int showTitle(e2e::PlayerProcess& p, int from, const QString& title) {
    setTitle(title);
    const int at = p.waitFor("titleText", title, from, 20000);
    EXPECT_GE(at, 0) << "title not shown: " << title.toStdString();
    return at < 0 ? from : at;
}

// No further Notify within a while after the title was shown.
bool staysQuiet(const testsupport::NotificationServer& server, qsizetype count) {
    return !spinUntil([&] { return server.calls.size() > count; }, 1500);
}

// What every notification of this program carries: its name, and a picture that exists.
void expectIcon(const NotifyCall& c) {
    EXPECT_EQ(c.appName.toStdString(), "Tembrola");
    EXPECT_TRUE(c.appIcon.startsWith("file:///")) << c.appIcon.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QUrl(c.appIcon).toLocalFile())) << c.appIcon.toStdString();
    EXPECT_EQ(c.hints.value("image-path").toString(), c.appIcon);
}

int settingsLines(const QByteArray& file) {
    return file.endsWith("\r\n") ? int(file.count("\r\n")) : -1;
}

const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch() % 1000000);

TEST(TitleNotifications, EachNewTitleOnceSwitchedOnAndTheChoiceSurvivesARestart) {
    REQUIRE_FIXTURE();
    testsupport::NotificationServer server;
    ASSERT_TRUE(server.registered()) << "the stand-in notification server is not on the bus";
    setTitle(QStringLiteral("-"));  // excluded, never recorded
    e2e::PlayerProcess p(
        {{"StationsBtn/0.ini", stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8()},
         {"StationsBtn/14.ini", stationFile("", "Logo Station", mount("/mp3")).toUtf8()},
         {"Settings.ini", settingsFile()},
         {"SilentWords.inf", "Advert\r\n"}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    p.clickStation(0);
    int at = p.waitFor("Playing", "", 0, 15000);
    ASSERT_GE(at, 0);
    at = p.waitFor("titleText", "-", at, 20000);
    ASSERT_GE(at, 0);

    // Off, as a fresh copy starts: a new title gives nothing.
    at = showTitle(p, at, "Off Band - Unannounced " + tag);
    EXPECT_TRUE(staysQuiet(server, 0)) << "a notification while the item is off";

    // "Разное" → "Уведомлять о новой песне", the last item of the submenu.
    const int before = p.size();
    p.menuKeys(e2e::PlayerProcess::MenuFrom::Analyser,
               {"Up", "Up", "Up", "Right", "Down", "Down", "Return"});
    ASSERT_GE(p.waitFor("NotifyNewSong", "1", before, 10000), 0) << "the item did not switch on";
    EXPECT_TRUE(p.file("Tembrola.conf").contains("\nNotifyNewSong=1\n"))
        << p.file("Tembrola.conf").toStdString();
    EXPECT_EQ(settingsLines(p.file("Settings.ini")), 30);

    struct Step {
        QString title;
        const char* body;  // as sent to a server that reads markup; nullptr: no notification
    };
    const QString second = "Beta & Gamma <Live> - Second " + tag;
    const Step steps[] = {
        {"Alpha Band - First " + tag, "Alpha Band - First "},
        {second, "Beta &amp; Gamma &lt;Live&gt; - Second "},
        {"Advert break " + tag, nullptr},  // a silent word: auto-muted
        {"Gamma Trio - Third " + tag, "Gamma Trio - Third "},
        {"Новости часа " + tag, nullptr},        // an exclusion word
        {"GAMMA TRIO - THIRD " + tag, nullptr},  // a repeat of the title before
        {"Delta - Fourth " + tag, "Delta - Fourth "},
    };
    uint previousId = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.title.toStdString());
        const qsizetype count = server.calls.size();
        at = showTitle(p, at, s.title);
        if (!s.body) {
            EXPECT_TRUE(staysQuiet(server, count)) << "a notification for it";
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return server.calls.size() > count; }, 10000))
            << "no notification";
        EXPECT_TRUE(staysQuiet(server, count + 1)) << "more than one notification";
        const NotifyCall& c = server.calls.at(count);
        EXPECT_EQ(c.summary.toStdString(), "Local MP3");
        EXPECT_EQ(c.body.toStdString(), (QString::fromUtf8(s.body) + tag).toStdString());
        EXPECT_EQ(c.replacesId, previousId) << "not in the place of the one before";
        expectIcon(c);
        previousId = c.id;
    }

    // A restart: the choice is read back; Settings.ini still has its 30 lines.
    p.stop();
    EXPECT_EQ(settingsLines(p.file("Settings.ini")), 30);
    EXPECT_TRUE(p.file("Tembrola.conf").contains("\nNotifyNewSong=1\n"));
    setTitle(QStringLiteral("-"));
    const int secondRun = p.size();
    const qsizetype firstOfSecondRun = server.calls.size();
    p.launch();
    ASSERT_FALSE(p.window.isEmpty()) << "no main window after the restart";
    // The logo button plays this time: its logo is the picture.
    p.clickStation(14);
    at = p.waitFor("Playing", "", secondRun, 15000);
    ASSERT_GE(at, 0);
    at = p.waitFor("titleText", "-", at, 20000);
    ASSERT_GE(at, 0);
    const qsizetype count = server.calls.size();
    at = showTitle(p, at, "Epsilon - Fifth " + tag);
    ASSERT_TRUE(spinUntil([&] { return server.calls.size() > count; }, 10000))
        << "no notification after the restart";
    const NotifyCall& c = server.calls.at(count);
    EXPECT_EQ(c.summary.toStdString(), "Logo Station");
    EXPECT_EQ(c.body.toStdString(), ("Epsilon - Fifth " + tag).toStdString());
    // (The listener's burst may bring the mount's title of before the restart first.)
    EXPECT_EQ(server.calls.at(firstOfSecondRun).replacesId, 0u)
        << "a new run knows no notification of the old one";
    expectIcon(c);
    EXPECT_TRUE(c.appIcon.endsWith("/station-logo-14.png")) << c.appIcon.toStdString();
}

// No notification server on the bus: the player says so once and plays on.
TEST(TitleNotifications, WithoutAServerOneLineAndNothingElse) {
    REQUIRE_FIXTURE();
    setTitle(QStringLiteral("-"));
    e2e::PlayerProcess p(
        {{"StationsBtn/0.ini", stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8()},
         {"Settings.ini", settingsFile()},
         {"Tembrola.conf", "NotifyNewSong=1\n"}});
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    p.clickStation(0);
    int at = p.waitFor("Playing", "", 0, 15000);
    ASSERT_GE(at, 0);
    at = showTitle(p, at, "Zeta - One " + tag);
    at = showTitle(p, at, "Eta - Two " + tag);
    spinUntil([] { return false; }, 1000);
    p.stop();
    EXPECT_EQ(p.outputTail().count("no desktop notifications"), 1) << p.outputTail().toStdString();
}

}  // namespace
