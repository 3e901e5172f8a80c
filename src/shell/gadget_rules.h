#pragma once
// The arithmetic of the window as a desktop gadget, free of widgets: where a slider jumps
// to when clicked, how the window changes between its full and compact views, which slider
// the wheel moves, what the sleep-timer slider's hint says, and which command a key is.
#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>
#include <optional>

namespace gadget {

// ---- Sliders ------------------------------------------------------------------------------

// The position a left press jumps to: c is the press along the slider's axis, length the
// slider's length on that axis. Only a press with 5 < c < length - 8 jumps, to
// min + (c - 9) * (max - min) / (length - 18) rounded half to even and kept in min..max;
// nothing otherwise.
std::optional<int> clickedSliderPosition(int c, int length, int min, int max);

// ---- Views --------------------------------------------------------------------------------

// The two views by the window's outer height in the layout (its frame 41 pixels high)
// and by the client height that the window really has inside whatever frame it gets.
constexpr int FullOuterHeight = 308;
constexpr int CompactOuterHeight = 138;
constexpr int FullClientHeight = 267;
constexpr int CompactClientHeight = 97;

struct ViewChange {
    int top = 0;
    int clientHeight = FullClientHeight;
    int windowSetting = 0;  // 0 full, 1 compact
};
// The other view for a window whose outer frame starts at `top` and is outerHeight high
// around a client area clientHeight high (the full view's client height: full; any other:
// compact), on a screen whose work area spans workTop .. workTop + workHeight. A full
// window whose bottom lies on the work area's bottom keeps it there; a compact window that
// would reach below the work area when full moves up to end on its bottom.
ViewChange nextView(int top, int outerHeight, int clientHeight, int workTop, int workHeight);

// ---- The pointer -------------------------------------------------------------------------

// All four edges excluded.
bool strictlyInside(const QRect& r, QPoint p);
// The pointer over a slider: left and top edges included, right edge excluded, bottom
// edge included.
bool overSlider(const QRect& r, QPoint p);

// ---- The wheel ----------------------------------------------------------------------------

// Where the sliders and areas lie, in the window's client co-ordinates, and the state the
// wheel rules look at.
struct WheelScene {
    QPoint cursor;
    bool compact = false;
    bool overStationButtons = false;
    bool overBufferSlider = false;
    QRect spectrumGroup;     // the spectrum group (it shares its place with the title group)
    int spectrumBoxTop = 0;  // the analyser's top inside that group
    QRect radioVolumeSlider, systemVolumeSlider, sleepTimerSlider;
    bool systemVolumeEnabled = false;
    int wheelStep = 1;
};
// What one notch moves: each slider's change (0: untouched).
struct WheelMoves {
    int radioVolume = 0, systemVolume = 0, sleepTimer = 0, buffer = 0;
    bool any() const { return radioVolume || systemVolume || sleepTimer || buffer; }
};
// up: a turn away from the user.
WheelMoves wheelMoves(const WheelScene& scene, bool up);
// A wheel turn's direction from its delta: a positive delta is a turn away (up).
bool wheelTurnsUp(int delta);

// ---- Keys -------------------------------------------------------------------------------

enum class KeyCommand {
    None,
    // Key presses.
    ToggleCompactView,
    HideOrShow,
    ToggleMute,
    OpenProxySettings,
    SwitchStationEncoding,
    SwitchTitleEncoding,
    ExitCommand,  // Alt+F4: acts only while the exit-or-stop command means exit
    StopCommand,  // Ctrl+Q: acts only while it means stop
    // Key releases.
    OpenManual,
    ReloadSettings,
    OpenSettingsFile,
    OpenHistory,
    OpenFavourites,
    EditHistoryExclusions,
    EditSilentWords,
    MirrorSpectrumOn,
    MirrorSpectrumOff,
    FlipSpectrumOn,
    FlipSpectrumOff,
    Restart,
    AddFavourite,
};

// The station button a key press plays, or -1: Ctrl+Alt+1 … Ctrl+Alt+9, Ctrl+Alt+0 are
// buttons 10 … 19, and only those; Ctrl+1 … Ctrl+9, Ctrl+0 are buttons 0 … 9. Other
// modifiers are not looked at: the digit keys are those of the main row, known by their
// keyboard code (X11 and Wayland give the X keyboard code, 10 … 19 for 1 … 9, 0), since
// the key's character follows Shift and the layout (Ctrl+Shift+1 gives "!"); without a
// keyboard code, by the character.
int stationForKey(int key, Qt::KeyboardModifiers modifiers, quint32 keyboardCode = 0);
// The command of a key press (the station keys aside).
KeyCommand keyPressCommand(int key, Qt::KeyboardModifiers modifiers);
// The command of a key release.
KeyCommand keyReleaseCommand(int key, Qt::KeyboardModifiers modifiers);

}  // namespace gadget
