// The station keys as the window system delivers them: a key event carries the character
// the key gives with the held modifiers and the key's own code on the keyboard. Shift, or a
// layout whose digit row gives other characters, must not take a station key away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>

#include "app/application.h"
#include "app_parts.h"

namespace {

// X keyboard codes (evdev + 8) of the main row's digits 1 … 9, 0 and of the keypad's 1.
constexpr quint32 kDigitRow1 = 10, kKeypad1 = 87;

int downButton(Application& app) {
    for (int i = 0; i < 20; ++i)
        if (stationButton(app, i)->isChecked()) return i;
    return -1;
}

TEST(StationKeys, TheDigitRowIsKnownByItsKeyWhateverItGivesUnderShiftOrALayout) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, alt = Qt::AltModifier,
                                shift = Qt::ShiftModifier;
    struct Case {
        const char* what;
        int key;  // what the key gives with the modifiers held
        Qt::KeyboardModifiers mods;
        quint32 scanCode, keysym;
        int station;  // -1: none
    };
    const Case cases[] = {
        {"Ctrl+1", Qt::Key_1, ctrl, kDigitRow1, 0x31, 0},
        {"Ctrl+Shift+1 gives \"!\"", Qt::Key_Exclam, ctrl | shift, kDigitRow1, 0x21, 0},
        {"Ctrl+Shift+5 gives \"%\"", Qt::Key_Percent, ctrl | shift, kDigitRow1 + 4, 0x25, 4},
        {"Ctrl+Shift+0 gives \")\"", Qt::Key_ParenRight, ctrl | shift, kDigitRow1 + 9, 0x29, 9},
        {"Ctrl+Alt+Shift+1", Qt::Key_Exclam, ctrl | alt | shift, kDigitRow1, 0x21, 10},
        {"Ctrl+Alt+Shift+0", Qt::Key_ParenRight, ctrl | alt | shift, kDigitRow1 + 9, 0x29, 19},
        {"a layout whose first digit key gives \"&\"", Qt::Key_Ampersand, ctrl, kDigitRow1, 0x26,
         0},
        {"\"!\" from a key outside the digit row", Qt::Key_Exclam, ctrl, 61, 0x21, -1},
        {"Shift+1 without Ctrl", Qt::Key_Exclam, shift, kDigitRow1, 0x21, -1},
        {"the keypad's 1", Qt::Key_1, ctrl | Qt::KeypadModifier, kKeypad1, 0xffb1, -1},
        {"no key code (a synthetic event): by the character", Qt::Key_3, ctrl, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Application app{Application::Creation::FormOnly};
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods, c.scanCode, c.keysym, 0);
        QApplication::sendEvent(&app.window(), &press);
        EXPECT_EQ(downButton(app), c.station);
    }
}

}  // namespace
