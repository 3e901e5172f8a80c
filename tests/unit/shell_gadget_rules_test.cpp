// The gadget's arithmetic: slider clicks, the two views against the work area, the edge
// rules of the pointer, the sleep-timer hint, the wheel's areas and the key tables.
#include <gtest/gtest.h>

#include <string>

#include "playback/sleep_timer.h"
#include "shell/gadget_rules.h"

using namespace gadget;

namespace {

// One slider click: the pointer offset c along a slider of the given length and range, and the
// position expected back, or nullopt where the click must not jump.
struct SliderCase {
    int c, length, min, max;
    std::optional<int> expected;
};

// The expected values follow min + (c - 9) * (max - min) / (L - 18), rounded half to even and kept
// inside min..max. For example, c = 130 on 252 pixels gives 121 * 100 / 234, which is 51.7 and
// rounds to 52.
TEST(GadgetRules, ASliderClickJumpsByTheFormulaAndNotNearItsEnds) {
    const SliderCase cases[] = {
        // Radio volume 0..100 on 252 pixels: the ends (c <= 5, c >= L - 8) do not jump.
        {5, 252, 0, 100, std::nullopt},
        {6, 252, 0, 100, 0},  // below the start: kept at the minimum
        {9, 252, 0, 100, 0},
        {243, 252, 0, 100, 100},
        {244, 252, 0, 100, std::nullopt},
        {130, 252, 0, 100, 52},  // 121 * 100 / 234 = 51.7
        // Ties go to the even neighbour: 10 pixels over 20 steps of 0..10 …
        {14, 38, 0, 10, 2},  // (14 - 9) * 10 / 20 = 2.5 -> 2
        {16, 38, 0, 10, 4},  // 3.5 -> 4
        {18, 38, 0, 10, 4},  // 4.5 -> 4
        // … and below zero (0.5 steps before the minimum, kept at the minimum).
        {8, 38, 0, 10, 0},
        // The vertical buffer slider, -100 at the top, 94 pixels: the middle.
        {47, 94, -100, 0, -50},  // 38 * 100 / 76 = 50 exactly
        {10, 94, -100, 0, -99},  // 1.316 -> 1
        {85, 94, -100, 0, 0},
        {86, 94, -100, 0, std::nullopt},
        // The sleep timer 0..420 on 228 pixels.
        {114, 228, 0, 420, 210},  // 105 * 420 / 210
    };
    // The message names the failing case, because the table rows carry no label of their own.
    for (const SliderCase& k : cases)
        EXPECT_EQ(clickedSliderPosition(k.c, k.length, k.min, k.max), k.expected)
            << "c=" << k.c << " L=" << k.length << " " << k.min << ".." << k.max;
}

// The outer heights of the two views inside a frame f pixels high (title bar and borders).
int fullOuter(int f) {
    // The frame height is the window's outer height minus its client height, so adding f to a
    // view's client height gives that view's outer height.
    return FullClientHeight + f;
}
int compactOuter(int f) {
    return CompactClientHeight + f;
}

// The views' rule with the frames window managers give: none (a bare X server), a thin one,
// the layout's 41 pixels, a tall one. The work area spans 0 .. 1000 unless a case says so.
TEST(GadgetRules, TheViewsKeepTheWindowInsideTheWorkAreaWhateverItsFrame) {
    // The top and the expected top are functions of the frame height, so that one table row can be
    // checked against every frame height in the loop below.
    struct ViewCase {
        const char* what;
        bool full;
        int (*top)(int f);
        int (*expectedTop)(int f);
        // The defaults give a single work area running from 0 to 1000, with its bottom edge at
        // 1000.
        int workTop = 0, workHeight = 1000;
    };
    // Rule under test: switching keeps the top unless the new outer height would pass the work
    // area's bottom, and then the window rises until its bottom sits on that bottom. For example,
    // with frame 22, a compact window at 1001 - fullOuter(22) would end one pixel too low once
    // full, so it is expected at 1000 - fullOuter(22).
    const ViewCase cases[] = {
        {"full to compact in the middle stays", true, [](int) { return 100; },
         [](int) { return 100; }},
        {"full on the bottom edge keeps it", true, [](int f) { return 1000 - fullOuter(f); },
         [](int f) { return 1000 - compactOuter(f); }},
        {"full one pixel above the bottom does not move", true,
         [](int f) { return 999 - fullOuter(f); }, [](int f) { return 999 - fullOuter(f); }},
        {"compact in the middle grows downwards", false, [](int) { return 100; },
         [](int) { return 100; }},
        {"compact on the bottom edge moves up", false, [](int f) { return 1000 - compactOuter(f); },
         [](int f) { return 1000 - fullOuter(f); }},
        {"compact where the full view just fits stays", false,
         [](int f) { return 1000 - fullOuter(f); }, [](int f) { return 1000 - fullOuter(f); }},
        {"compact one pixel too low for the full view moves up", false,
         [](int f) { return 1001 - fullOuter(f); }, [](int f) { return 1000 - fullOuter(f); }},
        {"work area below a top panel", false, [](int) { return 900; },
         [](int f) { return 1000 - fullOuter(f); }, 24, 976},
        {"second screen's work area", false, [](int) { return 1800; },
         [](int f) { return 2024 - fullOuter(f); }, 1024, 1000},
    };
    // The frame heights run from none (0) to tall (60), so a rule that ignored the frame would
    // fail at least one of them.
    for (int f : {0, 22, 41, 60}) {
        for (const ViewCase& k : cases) {
            SCOPED_TRACE(std::string(k.what) + ", frame " + std::to_string(f));
            // Each case passes the outer and client heights of the view it starts in, and nextView
            // returns the view it switches to.
            const ViewChange v =
                nextView(k.top(f), k.full ? fullOuter(f) : compactOuter(f),
                         k.full ? FullClientHeight : CompactClientHeight, k.workTop, k.workHeight);
            EXPECT_EQ(v.top, k.expectedTop(f));
            // Each toggle swaps the view, so a full window gets the compact client height and a
            // compact window gets the full one.
            EXPECT_EQ(v.clientHeight, k.full ? CompactClientHeight : FullClientHeight);
            // windowSetting is expected to be 1 after leaving the full view and 0 after leaving
            // the compact view.
            EXPECT_EQ(v.windowSetting, k.full ? 1 : 0);
        }
    }
    // A client height of neither view counts as compact.
    EXPECT_EQ(nextView(100, 230, 200, 0, 1000).clientHeight, FullClientHeight);
}

// Two hit tests on one rectangle. strictlyInside takes x 11..39 and y 21..59, so the left and top
// edges are out. overSlider takes x 10..39 and y 20..60, so it also counts the left edge, the top
// edge and the row just below the bottom.
TEST(GadgetRules, ThePointerEdgeRules) {
    const QRect r(10, 20, 30, 40);  // x 10..39, right edge 40; y 20..59, bottom edge 60
    struct {
        QPoint p;
        bool inside, over;
    } cases[] = {
        {{10, 30}, false, true},  // left edge: only over
        {{11, 30}, true, true},   {{39, 30}, true, true},
        {{40, 30}, false, false},                           // right edge excluded by both
        {{20, 20}, false, true},                            // top edge
        {{20, 59}, true, true},   {{20, 60}, false, true},  // bottom edge: included for a slider
        {{20, 61}, false, false}, {{9, 30}, false, false},
    };
    // Both functions are checked on every point, so each row also shows where the two rules
    // differ.
    for (const auto& k : cases) {
        EXPECT_EQ(strictlyInside(r, k.p), k.inside) << k.p.x() << "," << k.p.y();
        EXPECT_EQ(overSlider(r, k.p), k.over) << k.p.x() << "," << k.p.y();
    }
}

// The hint's minutes are (x - 31) * 2, held within 0..420 and split into hours and minutes. For
// example, x = 131 gives 200 minutes, which is 3 hours 20; x = 400 is held at 420, which is 7
// hours.
TEST(GadgetRules, TheSleepTimerHintFollowsThePointer) {
    const std::pair<int, const char*> cases[] = {
        {131, "Установить таймер на 3 час. 20 мин."}, {31, "Установить таймер на 0 час. 0 мин."},
        {0, "Установить таймер на 0 час. 0 мин."},    {32, "Установить таймер на 0 час. 2 мин."},
        {61, "Установить таймер на 1 час. 0 мин."},   {241, "Установить таймер на 7 час. 0 мин."},
        {400, "Установить таймер на 7 час. 0 мин."},
    };
    // The expected text is built from UTF-8 so that the Cyrillic compares equal to the QString the
    // hint returns.
    for (const auto& [x, text] : cases)
        EXPECT_EQ(sleeptimer::sliderHint(x), QString::fromUtf8(text)) << x;
}

// The window's layout: spectrum group at 7,124 280 x 101 with the analyser 15 below its top,
// the sliders at 16,224 / 16,239 (252 x 15) and the sleep timer at 22,109 (228 x 15).
WheelScene layout(QPoint cursor) {
    // The analyser starts spectrumBoxTop = 15 below the group's top, at y 139. The radio slider
    // covers y 224..238, the computer slider y 239..253 and the sleep timer y 109..123.
    WheelScene s;
    s.cursor = cursor;
    s.spectrumGroup = QRect(7, 124, 280, 101);
    s.spectrumBoxTop = 15;
    s.radioVolumeSlider = QRect(16, 224, 252, 15);
    s.systemVolumeSlider = QRect(16, 239, 252, 15);
    s.sleepTimerSlider = QRect(22, 109, 228, 15);
    s.systemVolumeEnabled = true;
    return s;
}

// Each case turns the wheel once over a given area and lists the expected change of the radio
// volume, the computer volume, the sleep timer and the buffer, in that order. An empty brace means
// that nothing moves.
TEST(GadgetRules, TheWheelMovesTheSliderOfItsArea) {
    struct Case {
        const char* what;
        WheelScene scene;
        bool up;
        WheelMoves expected;
    };
    // Only the compact view reacts over the station buttons, where a turn moves the radio volume
    // by five steps; fullButtons copies the same scene with the view switched to full.
    WheelScene compactButtons = layout({50, 40});
    compactButtons.compact = true;
    compactButtons.overStationButtons = true;
    WheelScene fullButtons = compactButtons;
    fullButtons.compact = false;
    // The buffer flag makes this point count as the buffer slider, even though it lies inside the
    // spectrum group's columns.
    WheelScene buffer = layout({269, 50});
    buffer.overBufferSlider = true;
    WheelScene systemOff = layout({100, 245});
    systemOff.systemVolumeEnabled = false;
    // wheelStep scales the analyser's single step, so one turn down moves the radio volume by -2.
    WheelScene twoSteps = layout({100, 150});
    twoSteps.wheelStep = 2;
    // y 138 is the row just above the analyser and x 286 is one column past the group's right
    // edge, so neither moves anything. y 262 lies below every slider.
    const Case cases[] = {
        {"compact view over the buttons: five steps", compactButtons, true, {5, 0, 0, 0}},
        {"compact view over the buttons, down", compactButtons, false, {-5, 0, 0, 0}},
        {"full view over the buttons: nothing", fullButtons, true, {}},
        {"over the analyser: one step", layout({100, 150}), true, {1, 0, 0, 0}},
        {"the wheel step counts", twoSteps, false, {-2, 0, 0, 0}},
        {"the analyser's top row", layout({100, 139}), true, {1, 0, 0, 0}},
        {"above the analyser", layout({100, 138}), true, {}},
        {"over the radio slider's last row", layout({100, 238}), true, {1, 0, 0, 0}},
        {"the group's last column is out", layout({286, 150}), true, {}},
        {"the group's left edge is in", layout({7, 150}), true, {1, 0, 0, 0}},
        {"over the computer slider", layout({100, 245}), false, {0, -1, 0, 0}},
        {"the computer slider while disabled", systemOff, true, {}},
        {"over the sleep timer", layout({100, 115}), true, {0, 0, 1, 0}},
        {"over the buffer slider: down grows", buffer, false, {0, 0, 0, 1}},
        {"over the buffer slider: up shrinks", buffer, true, {0, 0, 0, -1}},
        {"the status line", layout({100, 262}), true, {}},
    };
    for (const Case& k : cases) {
        const WheelMoves m = wheelMoves(k.scene, k.up);
        EXPECT_EQ(m.radioVolume, k.expected.radioVolume) << k.what;
        EXPECT_EQ(m.systemVolume, k.expected.systemVolume) << k.what;
        EXPECT_EQ(m.sleepTimer, k.expected.sleepTimer) << k.what;
        EXPECT_EQ(m.buffer, k.expected.buffer) << k.what;
    }
    // A positive angle delta, such as 120, is expected to count as a turn up; a negative one
    // counts as a turn down.
    EXPECT_TRUE(wheelTurnsUp(120));
    EXPECT_FALSE(wheelTurnsUp(-120));
}

// Ctrl with the digits 1 to 9 gives buttons 0 to 8, and Ctrl with 0 gives button 9. Adding Alt
// adds 10, so Ctrl+Alt+0 gives 19. Shift is ignored, while the keypad modifier or a missing Ctrl
// gives -1.
TEST(GadgetRules, TheStationKeysReachTheirButtonsOnly) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
    struct {
        int key;
        Qt::KeyboardModifiers mods;
        int station;
    } cases[] = {
        {Qt::Key_1, ctrl, 0},
        {Qt::Key_5, ctrl, 4},  // URLBox
        {Qt::Key_9, ctrl, 8},
        {Qt::Key_0, ctrl, 9},
        {Qt::Key_1, ctrl | alt, 10},  // never 0
        {Qt::Key_0, ctrl | alt, 19},
        {Qt::Key_3, ctrl | Qt::ShiftModifier, 2},  // other modifiers are not looked at
        {Qt::Key_1, alt, -1},
        {Qt::Key_1, Qt::NoModifier, -1},
        {Qt::Key_1, ctrl | Qt::KeypadModifier, -1},
        {Qt::Key_A, ctrl, -1},
    };
    // -1 means that the key reaches no station button.
    for (const auto& k : cases) EXPECT_EQ(stationForKey(k.key, k.mods), k.station) << k.key;
}

// Each key has a command on press and another on release, and None stands for no command. Ctrl+D,
// for example, acts only on press and F5 only on release.
TEST(GadgetRules, TheKeyTables) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, alt = Qt::AltModifier,
                                none = Qt::NoModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        KeyCommand press, release;
    };
    const Case cases[] = {
        {Qt::Key_D, ctrl, KeyCommand::ToggleCompactView, KeyCommand::None},
        {Qt::Key_D, ctrl | Qt::ShiftModifier, KeyCommand::ToggleCompactView, KeyCommand::None},
        {Qt::Key_D, none, KeyCommand::None, KeyCommand::None},
        {Qt::Key_H, ctrl, KeyCommand::HideOrShow, KeyCommand::None},
        {Qt::Key_M, ctrl, KeyCommand::ToggleMute, KeyCommand::None},
        {Qt::Key_P, ctrl, KeyCommand::OpenProxySettings, KeyCommand::None},
        {Qt::Key_S, ctrl, KeyCommand::SwitchStationEncoding, KeyCommand::None},
        {Qt::Key_T, ctrl, KeyCommand::SwitchTitleEncoding, KeyCommand::None},
        {Qt::Key_F4, alt, KeyCommand::ExitCommand, KeyCommand::None},
        {Qt::Key_F4, ctrl, KeyCommand::None, KeyCommand::None},
        {Qt::Key_Q, ctrl, KeyCommand::StopCommand, KeyCommand::None},
        {Qt::Key_F1, none, KeyCommand::None, KeyCommand::OpenManual},
        {Qt::Key_F1, ctrl | alt, KeyCommand::None, KeyCommand::OpenManual},
        {Qt::Key_U, ctrl, KeyCommand::None, KeyCommand::ReloadSettings},
        {Qt::Key_O, ctrl, KeyCommand::None, KeyCommand::OpenSettingsFile},
        {Qt::Key_J, ctrl, KeyCommand::None, KeyCommand::OpenHistory},
        {Qt::Key_F, ctrl, KeyCommand::None, KeyCommand::OpenFavourites},
        {Qt::Key_G, ctrl, KeyCommand::None, KeyCommand::EditHistoryExclusions},
        {Qt::Key_R, ctrl, KeyCommand::None, KeyCommand::EditSilentWords},
        {Qt::Key_Right, alt, KeyCommand::None, KeyCommand::MirrorSpectrumOn},
        {Qt::Key_Left, alt, KeyCommand::None, KeyCommand::MirrorSpectrumOff},
        {Qt::Key_Up, alt, KeyCommand::None, KeyCommand::FlipSpectrumOn},
        {Qt::Key_Down, alt, KeyCommand::None, KeyCommand::FlipSpectrumOff},
        {Qt::Key_Right, none, KeyCommand::None, KeyCommand::None},
        {Qt::Key_F5, none, KeyCommand::None, KeyCommand::Restart},
        {Qt::Key_F5, ctrl, KeyCommand::None, KeyCommand::Restart},
        {Qt::Key_Plus, ctrl | Qt::KeypadModifier, KeyCommand::None, KeyCommand::AddFavourite},
        {Qt::Key_Plus, ctrl, KeyCommand::None, KeyCommand::None},  // the main row's plus
        {Qt::Key_Plus, Qt::KeypadModifier, KeyCommand::None, KeyCommand::None},
    };
    // Both tables are checked for every row, so a key that answers in one table must answer None
    // in the other. The message prints the key and its modifiers as integers.
    for (const Case& k : cases) {
        EXPECT_EQ(keyPressCommand(k.key, k.mods), k.press) << k.key << " " << int(k.mods);
        EXPECT_EQ(keyReleaseCommand(k.key, k.mods), k.release) << k.key << " " << int(k.mods);
    }
}

}  // namespace
