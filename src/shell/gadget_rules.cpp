/*
 * Implements the header's widget-free rules: the callers pass in plain numbers, rectangles, key
 * codes and modifiers, and act on the value returned, so nothing here reads or changes a widget or
 * keeps state between calls. The slider jump rounds through divideRoundingHalfToEven, the wheel
 * rules build on the two pointer hit tests, and the two key mappers test modifiers in a fixed
 * order that decides which command wins.
 */
#include "shell/gadget_rules.h"

#include <algorithm>

namespace gadget {

namespace {
// a / b rounded to the nearest integer, halves to even (b > 0).
long long divideRoundingHalfToEven(long long a, long long b) {
    // C++ division truncates toward zero, so for a negative a the remainder is negative; stepping
    // q down and r up by b gives the floor quotient and a remainder in 0 .. b-1. Example: a = -7,
    // b = 2 gives q = -3, r = -1, then q = -4, r = 1.
    long long q = a / b, r = a % b;
    if (r < 0) {  // floor division
        --q;
        r += b;
    }
    // Examples: 5 / 2 gives q = 2, r = 1, a tie with q even, so 2; 7 / 2 gives q = 3, odd, so 4;
    // -7 / 2 (q = -4, r = 1) stays -4.
    if (2 * r > b || (2 * r == b && (q % 2 != 0))) ++q;
    return q;
}
}  // namespace

std::optional<int> clickedSliderPosition(int c, int length, int min, int max) {
    // Requiring length > 18 also keeps the divisor length - 18 positive, as
    // divideRoundingHalfToEven needs.
    if (!(5 < c && c < length - 8) || length <= 18) return std::nullopt;
    // Widened to long long before multiplying, so a long slider with a wide range does not
    // overflow int.
    const long long offset =
        divideRoundingHalfToEven(static_cast<long long>(c - 9) * (max - min), length - 18);
    // A press at c = 6 .. 8 gives a negative offset, which the clamp turns into min. Example:
    // length 118, range 0 .. 100, c = 59 gives 50 * 100 / 100 = 50.
    return static_cast<int>(std::clamp<long long>(min + offset, min, max));
}

ViewChange nextView(int top, int outerHeight, int clientHeight, int workTop, int workHeight) {
    const int workBottom = workTop + workHeight;
    // Taken from the real window, so the full view's outer height below follows the frame the
    // window actually has.
    const int frame = outerHeight - clientHeight;  // title bar and borders, however high
    ViewChange v;
    // Only this exact height counts as full; every other height switches to full.
    if (clientHeight == FullClientHeight) {
        v.clientHeight = CompactClientHeight;
        // Example: work bottom 1000, top 692, outer 308: the top moves down by 170 to 862, and
        // with a 41-pixel frame the compact outer height 138 still ends at 1000.
        v.top = (top + outerHeight == workBottom) ? top + (FullClientHeight - CompactClientHeight)
                                                  : top;
        v.windowSetting = 1;
    } else {
        const int fullOuter = FullClientHeight + frame;
        v.clientHeight = FullClientHeight;
        // Example: work bottom 1000, top 900, fullOuter 308: 1208 passes the bottom, so the top
        // becomes 692.
        v.top = (top + fullOuter > workBottom) ? workBottom - fullOuter : top;
        v.windowSetting = 0;
    }
    return v;
}

// Uses left + width and top + height, one past QRect::right() and bottom(), so x runs from left +
// 1 to left + width - 1. An empty QRect matches no point.
bool strictlyInside(const QRect& r, QPoint p) {
    return p.x() > r.left() && p.x() < r.left() + r.width() && p.y() > r.top() &&
           p.y() < r.top() + r.height();
}

// For a rectangle at top 10, height 20, y runs from 10 to 30, one row past bottom().
bool overSlider(const QRect& r, QPoint p) {
    return p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() &&
           p.y() <= r.top() + r.height();
}

WheelMoves wheelMoves(const WheelScene& s, bool up) {
    WheelMoves m;
    const int sign = up ? 1 : -1;
    const QPoint p = s.cursor;
    // Radio volume: the station buttons in the compact view, five steps a notch; in the
    // full view the spectrum and volume area, one step.
    if (s.compact && s.overStationButtons) {
        // Example: wheel step 2, turned up: radio volume +10.
        m.radioVolume = sign * 5 * s.wheelStep;
    } else {
        const QRect& g = s.spectrumGroup;
        const QRect& r = s.radioVolumeSlider;
        // The x range stops one pixel before left + width; the y range starts spectrumBoxTop below
        // the group's top and ends at the radio volume slider's bottom.
        if (p.x() >= g.left() && p.x() < g.left() + g.width() - 1 &&
            p.y() >= g.top() + s.spectrumBoxTop && p.y() < r.top() + r.height())
            m.radioVolume = sign * s.wheelStep;
    }
    // The tests are independent, so one notch can move several sliders where their areas overlap.
    if (s.systemVolumeEnabled && overSlider(s.systemVolumeSlider, p))
        m.systemVolume = sign * s.wheelStep;
    // The sleep timer moves one step a notch, whatever the wheel step.
    if (overSlider(s.sleepTimerSlider, p)) m.sleepTimer = sign;
    // The buffer slider's values grow downwards.
    if (s.overBufferSlider) m.buffer = -sign;
    return m;
}

// A zero delta counts as down; onWheel drops zero deltas before asking.
bool wheelTurnsUp(int delta) {
    return delta > 0;
}

namespace {
bool has(Qt::KeyboardModifiers m, Qt::KeyboardModifier one) {
    return m.testFlag(one);
}
// The digit keys 1 … 9, 0 as their place 0 … 9, or -1.
int digitPlace(int key) {
    // Qt's codes for the keys 1 … 9 are consecutive, so key - Key_1 gives 0 … 8.
    if (key >= Qt::Key_1 && key <= Qt::Key_9) return key - Qt::Key_1;
    if (key == Qt::Key_0) return 9;
    return -1;
}
// The main row's keys 1 … 9, 0 by their X keyboard codes, as their place 0 … 9, or -1.
int digitRowPlace(quint32 keyboardCode) {
    constexpr quint32 kFirst = 10, kLast = 19;
    return keyboardCode >= kFirst && keyboardCode <= kLast ? int(keyboardCode - kFirst) : -1;
}
}  // namespace

int stationForKey(int key, Qt::KeyboardModifiers m, quint32 keyboardCode) {
    // The keypad's digits are not station keys.
    if (has(m, Qt::KeypadModifier)) return -1;
    // The keyboard code wins; the character is used only when the code is outside 10 … 19, as with
    // the default 0.
    int place = digitRowPlace(keyboardCode);
    if (place < 0) place = digitPlace(key);
    // Example: Ctrl+Alt+3 on the main row has code 12, place 2, so button 12.
    if (place < 0 || !has(m, Qt::ControlModifier)) return -1;
    return has(m, Qt::AltModifier) ? 10 + place : place;
}

KeyCommand keyPressCommand(int key, Qt::KeyboardModifiers m) {
    const bool ctrl = has(m, Qt::ControlModifier), alt = has(m, Qt::AltModifier);
    // Ctrl with a key outside this switch falls through, so Ctrl+Alt+F4 still gives ExitCommand.
    if (ctrl) {
        switch (key) {
            case Qt::Key_D:
                return KeyCommand::ToggleCompactView;
            case Qt::Key_H:
                return KeyCommand::HideOrShow;
            case Qt::Key_M:
                return KeyCommand::ToggleMute;
            case Qt::Key_P:
                return KeyCommand::OpenProxySettings;
            case Qt::Key_S:
                return KeyCommand::SwitchStationEncoding;
            case Qt::Key_T:
                return KeyCommand::SwitchTitleEncoding;
            case Qt::Key_Q:
                return KeyCommand::StopCommand;
            default:
                break;
        }
    }
    if (alt && key == Qt::Key_F4) return KeyCommand::ExitCommand;
    return KeyCommand::None;
}

KeyCommand keyReleaseCommand(int key, Qt::KeyboardModifiers m) {
    const bool ctrl = has(m, Qt::ControlModifier), alt = has(m, Qt::AltModifier);
    // F1 is tested first, so it opens the manual whatever modifiers are held.
    if (key == Qt::Key_F1) return KeyCommand::OpenManual;
    if (ctrl) {
        switch (key) {
            case Qt::Key_U:
                return KeyCommand::ReloadSettings;
            case Qt::Key_O:
                return KeyCommand::OpenSettingsFile;
            case Qt::Key_J:
                return KeyCommand::OpenHistory;
            case Qt::Key_F:
                return KeyCommand::OpenFavourites;
            case Qt::Key_G:
                return KeyCommand::EditHistoryExclusions;
            case Qt::Key_R:
                return KeyCommand::EditSilentWords;
            default:
                break;
        }
    }
    // Reached also with Ctrl held, so Ctrl+Alt+Right still mirrors the spectrum.
    if (alt) {
        switch (key) {
            case Qt::Key_Right:
                return KeyCommand::MirrorSpectrumOn;
            case Qt::Key_Left:
                return KeyCommand::MirrorSpectrumOff;
            case Qt::Key_Up:
                return KeyCommand::FlipSpectrumOn;
            case Qt::Key_Down:
                return KeyCommand::FlipSpectrumOff;
            default:
                break;
        }
    }
    // F5 restarts with any modifiers that no earlier test claimed.
    if (key == Qt::Key_F5) return KeyCommand::Restart;
    // Only the keypad's plus counts: the KeypadModifier tells it apart from the main row's plus.
    if (ctrl && key == Qt::Key_Plus && has(m, Qt::KeypadModifier)) return KeyCommand::AddFavourite;
    return KeyCommand::None;
}

}  // namespace gadget
