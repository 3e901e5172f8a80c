// The window as a gadget in the real player under the fixture's X server: the station keys,
// the compact view by key, the tray icon's buttons in an embedding tray and in a notifier
// service, a desktop without a tray and one whose tray comes up late, the wheel over the
// volume area and the arrow keys.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSize>
#include <QThread>
#include <memory>

#include "fixture.h"
#include "player_process.h"
#include "settings_template.h"
#include "status_notifier_host.h"
#include "test_bus.h"
#include "wait.h"

namespace {

using e2e::mount;
using e2e::stationFile;
using e2e::xdotool;
using testsupport::spinUntil;

// Keys to the player's window, which has the keyboard focus first.
void keys(const e2e::PlayerProcess& p, const QString& combo) {
    xdotool({"windowfocus", "--sync", p.window});
    QThread::msleep(150);
    xdotool({"key", "--clearmodifiers", combo});
}

QSize clientSize(const e2e::PlayerProcess& p) {
    const QString g = xdotool({"getwindowgeometry", p.window}).section("Geometry: ", 1).trimmed();
    return {g.section('x', 0, 0).toInt(), g.section('x', 1, 1).toInt()};
}

bool shown(const e2e::PlayerProcess& p) {
    return p.windows().contains(p.window);
}

// The tray icon: the player's one small window.
QString trayIcon(const e2e::PlayerProcess& p) {
    for (const QString& w : p.windows()) {
        const QString size = xdotool({"getwindowgeometry", w}).section("Geometry: ", 1).trimmed();
        if (size.section('x', 0, 0).toInt() <= 48 && size.section('x', 1, 1).toInt() <= 48)
            return w;
    }
    return {};
}

std::map<QString, QByteArray> twoStations() {
    const QByteArray file = stationFile("Tone", "Local MP3", mount("/mp3")).toUtf8();
    return {{"StationsBtn/0.ini", file},
            {"StationsBtn/10.ini", file},
            {"Settings.ini", testsupport::settingsFile({{"Left", "100"}, {"Top", "100"}})}};
}

TEST(GadgetKeys, CtrlDigitPlaysAndStopsAndCtrlAltDigitReachesTheSecondHalf) {
    REQUIRE_FIXTURE();
    e2e::PlayerProcess p(twoStations());
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";

    keys(p, "ctrl+1");
    ASSERT_GE(p.waitFor("Station", "0"), 0) << "Ctrl+1 did not press button 0";
    ASSERT_GE(p.waitFor("Playing", "", 0, 20000), 0);
    int from = p.size();
    keys(p, "ctrl+1");
    ASSERT_GE(p.waitFor("Stop", "0", from), 0) << "Ctrl+1 again did not release button 0";

    from = p.size();
    keys(p, "ctrl+alt+1");
    ASSERT_GE(p.waitFor("Station", "10", from), 0) << "Ctrl+Alt+1 did not press button 10";
    for (const e2e::TraceLine& l : p.trace().mid(from))
        EXPECT_FALSE(l.what == "Station" && l.text == "0") << "Ctrl+Alt+1 reached button 0";

    // Shift is not looked at, though the key then gives "!".
    ASSERT_GE(p.waitFor("Playing", "", from, 20000), 0);
    from = p.size();
    keys(p, "ctrl+shift+1");
    ASSERT_GE(p.waitFor("Station", "0", from), 0) << "Ctrl+Shift+1 did not press button 0";
}

TEST(GadgetKeys, CtrlDShrinksToTheButtonsAndBack) {
    REQUIRE_FIXTURE();
    e2e::PlayerProcess p(twoStations());
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    ASSERT_EQ(clientSize(p).height(), 267);
    keys(p, "ctrl+d");
    EXPECT_TRUE(spinUntil([&] { return clientSize(p) == QSize(294, 97); }, 5000))
        << "compact: " << clientSize(p).height();
    keys(p, "ctrl+d");
    EXPECT_TRUE(spinUntil([&] { return clientSize(p) == QSize(294, 267); }, 5000))
        << "full: " << clientSize(p).height();
}

// The tray's buttons, as the two kinds of desktop tray pass them on: one that embeds the icon
// as a small window of the player's (XEmbed: the presses reach the player as they happen) and
// a notifier service (StatusNotifierItem: the tray calls the icon's activations over D-Bus).
enum class TrayKind { Embedding, Notifier };

class TrayHost {
public:
    virtual ~TrayHost() = default;
    virtual std::map<QString, QString> playerEnvironment() const { return {}; }
    // The player's icon is in this tray.
    virtual ::testing::AssertionResult holds(const e2e::PlayerProcess& p) = 0;
    virtual void left() = 0;
    virtual void middle() = 0;
    virtual void right() = 0;
    virtual void doubleClick() = 0;
    virtual void closeMenu() {}
};

class EmbeddingTray : public TrayHost {
public:
    ::testing::AssertionResult holds(const e2e::PlayerProcess& p) override {
        spinUntil([&] { return !(icon_ = trayIcon(p)).isEmpty(); }, 5000);
        if (icon_.isEmpty()) return ::testing::AssertionFailure() << "no icon in the tray";
        return ::testing::AssertionSuccess();
    }
    void left() override { press({"click", "1"}); }
    void middle() override { press({"click", "2"}); }
    void right() override { press({"click", "3"}); }
    void doubleClick() override { press({"click", "--repeat", "2", "--delay", "80", "1"}); }
    void closeMenu() override {
        QThread::msleep(300);
        xdotool({"key", "Escape"});
    }

private:
    void press(const QStringList& click) {
        xdotool(QStringList{"mousemove", "--window", icon_, "10", "10"} + click);
    }
    QString icon_;
};

class NotifierTray : public TrayHost {
public:
    NotifierTray() : host_(bus_.address) {}
    std::map<QString, QString> playerEnvironment() const override {
        return {{"DBUS_SESSION_BUS_ADDRESS", bus_.address}};
    }
    // (The fixture's embedding tray runs as well: the icon goes to the notifier all the same.)
    ::testing::AssertionResult holds(const e2e::PlayerProcess&) override {
        if (!host_.ok()) return ::testing::AssertionFailure() << "the tray did not start";
        if (!spinUntil([&] { return !host_.item().isEmpty(); }, 5000))
            return ::testing::AssertionFailure() << "no icon registered with the tray";
        return ::testing::AssertionSuccess();
    }
    void left() override { EXPECT_TRUE(host_.activate()); }
    void middle() override { EXPECT_TRUE(host_.secondaryActivate()); }
    void right() override { EXPECT_TRUE(host_.contextMenu()); }
    void doubleClick() override { EXPECT_TRUE(host_.doubleActivate()); }

private:
    testsupport::TestBus bus_;
    testsupport::StatusNotifierHost host_;
};

class GadgetTray : public ::testing::TestWithParam<TrayKind> {};

// One player with a station and a title for every button: Ctrl+H hides, the left button shows;
// the middle one mutes and un-mutes unseen; a double click hides a shown window, and on a
// hidden one the first press shows it and the double click hides it again; the right button
// offers the title to copy before its menu opens.
TEST_P(GadgetTray, EveryButtonOfTheIconAsTheTrayPassesItOn) {
    REQUIRE_FIXTURE();
    std::unique_ptr<TrayHost> tray;
    if (GetParam() == TrayKind::Embedding)
        tray = std::make_unique<EmbeddingTray>();
    else
        tray = std::make_unique<NotifierTray>();
    std::map<QString, QByteArray> files = twoStations();
    files["fixplay.tmp"] = "0\r\n";  // the station plays at once
    e2e::PlayerProcess p(files, tray->playerEnvironment());
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    ASSERT_TRUE(tray->holds(p));
    ASSERT_GE(p.waitFor("Playing", "", 0, 20000), 0);
    e2e::setTitle("Tray Artist - Tray Song");
    ASSERT_GE(p.waitFor("titleText", "Tray Artist - Tray Song", 0, 15000), 0);

    // Left.
    keys(p, "ctrl+h");
    ASSERT_TRUE(spinUntil([&] { return !shown(p); }, 5000)) << "Ctrl+H did not hide the window";
    tray->left();
    ASSERT_TRUE(spinUntil([&] { return shown(p); }, 5000)) << "the left button did not show it";

    // Middle, on the hidden window.
    keys(p, "ctrl+h");
    ASSERT_TRUE(spinUntil([&] { return !shown(p); }, 5000));
    int from = p.size();
    tray->middle();
    EXPECT_GE(p.waitFor("Mute", "on", from, 5000), 0) << "the middle button did not mute";
    from = p.size();
    tray->middle();
    EXPECT_GE(p.waitFor("Mute", "off", from, 5000), 0) << "the middle button did not un-mute";
    QThread::msleep(300);
    EXPECT_FALSE(shown(p)) << "the middle button showed the window";

    // Double: on the hidden window it shows and hides again; on the shown one it hides.
    from = p.size();
    tray->doubleClick();
    EXPECT_GE(p.waitFor("Window", "shown", from, 5000), 0) << "the first press did not show it";
    EXPECT_GE(p.waitFor("Window", "hidden", from, 5000), 0) << "the double click did not hide it";
    tray->left();
    ASSERT_TRUE(spinUntil([&] { return shown(p); }, 5000));
    QThread::msleep(600);  // beyond the double-click interval
    from = p.size();
    tray->doubleClick();
    EXPECT_GE(p.waitFor("Window", "hidden", from, 5000), 0)
        << "the double click did not hide the shown window";
    EXPECT_TRUE(spinUntil([&] { return !shown(p); }, 5000));

    // Right: the title may be copied (the menu's copy command starts disabled).
    from = p.size();
    tray->right();
    EXPECT_GE(p.waitFor("CopyCommand", "on", from, 5000), 0)
        << "the right button did not offer the title";
    tray->closeMenu();
}

INSTANTIATE_TEST_SUITE_P(Hosts, GadgetTray,
                         ::testing::Values(TrayKind::Embedding, TrayKind::Notifier),
                         [](const ::testing::TestParamInfo<TrayKind>& i) {
                             return i.param == TrayKind::Embedding ? std::string("Embedding")
                                                                   : std::string("Notifier");
                         });

// The fixture's embedding tray stopped for a test, and started again at its end.
class NoTray {
public:
    NoTray() { EXPECT_TRUE(fixture("tray-stop")) << "the tray host did not stop"; }
    ~NoTray() { EXPECT_TRUE(fixture("tray-start")) << "the tray host did not start again"; }
    NoTray(const NoTray&) = delete;
    NoTray& operator=(const NoTray&) = delete;
    static bool fixture(const char* command) {
        QProcess f;
        f.start("bash", {TEMBROLA_SOURCE_DIR "/tests/fixture/fixture.sh", command,
                         qEnvironmentVariable("TEMBROLA_FIXTURE_DIR")});
        if (!f.waitForFinished(30000)) {
            f.kill();
            f.waitForFinished(1000);
            return false;
        }
        return f.exitStatus() == QProcess::NormalExit && f.exitCode() == 0;
    }
};

// The window's taskbar entry: the window manager hints that keep it off the taskbar.
bool onTaskbar(const e2e::PlayerProcess& p) {
    return !e2e::run("xprop", {"-id", p.window, "_NET_WM_STATE"}).contains("SKIP_TASKBAR");
}

// No tray on the desktop: the window keeps its taskbar entry and Ctrl+H minimises it there,
// where it stays reachable: Ctrl+H restores it, and so does a second start of the player
// once its question is answered. A tray that comes up later takes the minimised window and
// the icon, and Ctrl+H hides into it from then on; when that tray goes away the window comes
// back to the taskbar. Started hidden, the window waits minimised.
TEST(GadgetNoTray, CtrlHMinimisesToTheTaskbarUntilATrayComesUp) {
    REQUIRE_FIXTURE();
    NoTray noTray;
    e2e::PlayerProcess p(twoStations());
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    EXPECT_TRUE(p.trayIcon().isEmpty());
    EXPECT_TRUE(onTaskbar(p)) << "no taskbar entry without a tray";

    int from = p.size();
    keys(p, "ctrl+h");
    ASSERT_GE(p.waitFor("Window", "minimised", from, 5000), 0) << "Ctrl+H did not minimise";
    QThread::msleep(300);
    EXPECT_TRUE(shown(p)) << "the window was hidden with no tray to come back from";
    EXPECT_TRUE(onTaskbar(p));
    from = p.size();
    keys(p, "ctrl+h");
    EXPECT_GE(p.waitFor("Window", "shown", from, 5000), 0) << "Ctrl+H did not restore it";

    // A second start, answered No (its default): the running window comes forward.
    keys(p, "ctrl+h");
    ASSERT_GE(p.waitFor("Window", "minimised", from, 5000), 0);
    from = p.size();
    QProcess second;
    second.setProcessEnvironment(p.environment());
    second.setWorkingDirectory(p.dir.path());
    second.start(p.dir.path() + "/tembrola", {});
    QString question;
    spinUntil(
        [&] {
            question = xdotool({"search", "--onlyvisible", "--pid",
                                QString::number(second.processId()), "--name", "Внимание"})
                           .section('\n', 0, 0);
            return !question.isEmpty();
        },
        15000, 200);
    EXPECT_FALSE(question.isEmpty()) << "no question from the second start";
    xdotool({"windowfocus", "--sync", question});
    xdotool({"key", "Return"});
    EXPECT_TRUE(second.waitForFinished(15000)) << "the second start did not end";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_GE(p.waitFor("Window", "shown", from, 5000), 0)
        << "the second start did not bring the running window forward";
    if (second.state() != QProcess::NotRunning) second.kill();

    // The tray comes up while the window waits minimised: it goes into the tray.
    keys(p, "ctrl+h");
    ASSERT_GE(p.waitFor("Window", "minimised", from, 5000), 0);
    from = p.size();
    ASSERT_TRUE(NoTray::fixture("tray-start"));
    EXPECT_GE(p.waitFor("Tray", "on", from, 10000), 0) << "the new tray was not noticed";
    EXPECT_TRUE(spinUntil([&] { return !p.trayIcon().isEmpty(); }, 10000))
        << "no icon in the new tray";
    EXPECT_TRUE(spinUntil([&] { return !shown(p); }, 5000)) << "the window did not go into it";
    xdotool({"mousemove", "--window", p.trayIcon(), "10", "10", "click", "1"});
    ASSERT_TRUE(spinUntil([&] { return shown(p); }, 5000)) << "the icon did not show the window";
    EXPECT_FALSE(onTaskbar(p)) << "a taskbar entry beside the tray icon";
    keys(p, "ctrl+h");
    EXPECT_TRUE(spinUntil([&] { return !shown(p); }, 5000)) << "Ctrl+H did not hide into it";

    // The tray goes away with the window in it: the window comes back to the taskbar.
    from = p.size();
    ASSERT_TRUE(NoTray::fixture("tray-stop"));
    EXPECT_GE(p.waitFor("Tray", "off", from, 10000), 0) << "the tray's end was not noticed";
    EXPECT_TRUE(spinUntil([&] { return shown(p); }, 5000)) << "the window stayed out of reach";
    EXPECT_TRUE(onTaskbar(p));

    // Started hidden with no tray: minimised on the taskbar, not out of reach.
    p.stop();
    p.writeFile("Settings.ini",
                testsupport::settingsFile({{"Left", "100"}, {"Top", "100"}, {"HideStart", "1"}}));
    p.launch();
    ASSERT_FALSE(p.window.isEmpty()) << "started hidden with no tray, the window is unreachable";
    EXPECT_TRUE(onTaskbar(p));
}

TEST(GadgetWheel, TheWheelOverTheVolumeAreaMovesTheRadioVolumeAndArrowsMoveNothing) {
    REQUIRE_FIXTURE();
    e2e::PlayerProcess p(twoStations());
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    auto lastVolume = [&] {
        QString v;
        for (const e2e::TraceLine& l : p.trace())
            if (l.what == "RadioVolume") v = l.text;
        return v;
    };
    ASSERT_TRUE(spinUntil([&] { return !lastVolume().isEmpty(); }, 5000));
    const int start = lastVolume().toInt();

    // Over the analyser (the spectrum group at 7,124, the analyser 15 below its top): one
    // notch up, one step.
    xdotool({"mousemove", "--window", p.window, "60", "170", "click", "4"});
    EXPECT_TRUE(spinUntil([&] { return lastVolume().toInt() == start + 1; }, 5000))
        << "after a notch up: " << lastVolume().toStdString();
    // Over the radio volume slider itself: one notch down.
    xdotool({"mousemove", "--window", p.window, "140", "231", "click", "5"});
    EXPECT_TRUE(spinUntil([&] { return lastVolume().toInt() == start; }, 5000))
        << "after a notch down: " << lastVolume().toStdString();
    // The player handles its input in order: a notch over the analyser after the events
    // under test shows that they were handled, and the volume tells what they did.
    const auto afterAMark = [&](int expected) {
        xdotool({"mousemove", "--window", p.window, "60", "170", "click", "4"});
        EXPECT_TRUE(spinUntil([&] { return lastVolume().toInt() == expected; }, 5000))
            << "after the marking notch: " << lastVolume().toStdString();
    };
    // Over the station buttons in the full view: nothing.
    xdotool({"mousemove", "--window", p.window, "60", "40", "click", "4"});
    afterAMark(start + 1);

    // The arrow keys, with the pointer on the radio volume slider, move no slider.
    xdotool({"mousemove", "--window", p.window, "140", "231"});
    for (const char* k : {"Right", "Up", "Right", "Left", "Down", "Down"}) keys(p, k);
    afterAMark(start + 2);
    EXPECT_TRUE(p.windows().contains(p.window));
}

}  // namespace
