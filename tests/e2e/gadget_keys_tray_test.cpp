// The window as a gadget in the real player under the fixture's X server: the station keys,
// the compact view by key, hiding by key and showing from the tray icon, the tray icon's
// middle button, the wheel over the volume area and the arrow keys.
#include <gtest/gtest.h>

#include <QSize>
#include <QThread>

#include "fixture.h"
#include "player_process.h"
#include "settings_template.h"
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

TEST(GadgetTray, CtrlHHidesALeftPressShowsAndAMiddlePressMutesUnseen) {
    REQUIRE_FIXTURE();
    e2e::PlayerProcess p(twoStations());
    ASSERT_FALSE(p.window.isEmpty()) << "no main window";
    const QString tray = trayIcon(p);
    ASSERT_FALSE(tray.isEmpty()) << "no tray icon";

    keys(p, "ctrl+h");
    ASSERT_TRUE(spinUntil([&] { return !shown(p); }, 5000)) << "Ctrl+H did not hide the window";
    xdotool({"mousemove", "--window", tray, "10", "10", "click", "1"});
    ASSERT_TRUE(spinUntil([&] { return shown(p); }, 5000)) << "the tray press did not show it";

    keys(p, "ctrl+h");
    ASSERT_TRUE(spinUntil([&] { return !shown(p); }, 5000));
    const int from = p.size();
    xdotool({"mousemove", "--window", tray, "10", "10", "click", "2"});
    EXPECT_GE(p.waitFor("Mute", "on", from, 5000), 0) << "the middle press did not mute";
    QThread::msleep(300);
    EXPECT_FALSE(shown(p)) << "the middle press showed the window";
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
