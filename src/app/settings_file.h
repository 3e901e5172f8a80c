#pragma once
// Settings.ini: the reader readSettings, the writer writeSettings and the re-apply reloadSettings.
//
// The file is line-positional: line N always holds setting N, "Key=" + value (a few with a
// fixed comment behind the value), Windows-1251, CR LF. The reader takes a fixed number of
// characters at a fixed place and never searches for a key.
//
// The three operations know nothing of widgets: everything they need from the main window
// and from other subsystems comes through SettingsHost, which the Application implements. Hooks of
// subsystems that may not exist yet have empty default bodies, so a host overrides only
// what it has.
//
// Use from the window: keep a SettingsState and a ReadContext (programReadContext(), or
// one with ProgramVersion/systemVersion already computed) beside settings; set
// settings.MyString = defaultMyString(ctx) and settings.TypeOpenDialog =
// defaultTypeOpenDialog(ctx) before the first readSettings; catch SettingsIoError around it,
// show e.message() in the standard error box and skip the rest of the creation.
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <stdexcept>

#include "core/settings.h"
#include "platform/codepage.h"

// What readSettings/writeSettings/reloadSettings need from the window and the other subsystems.
class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    // ---- Window ----------------------------------------------------------------------
    virtual QPoint windowPosition() const = 0;            // Left, Top written to the file
    virtual void moveWindow(int left, int top) = 0;       // after line 2, no screen check
    virtual void moveToScreenCentre() {}                  // first start (window shell)
    virtual void setOuterHeight(int height) = 0;          // 308 full, 138 compact
    virtual void applyAlwaysOnTop() {}                    // apply settings.TopMost
    virtual void setRadioVolumeSlider(int position) = 0;  // radio volume slider 0..100
    virtual void setBufferSlider(int position) = 0;       // buffer slider -100..0

    // ---- Menu items and captions -----------------------------------------------------
    // playAtStartupAction: station on autostart.
    virtual void setPlayAtStartupAction(bool checked, const QString& caption,
                                        const QString& hint) = 0;
    virtual bool restartOnSignalLoss()
        const = 0;  // restartOnSignalLossAction: restart on lost signal
    virtual void setRestartOnSignalLoss(bool checked) = 0;
    virtual void checkFftItem(
        int quality) = 0;  // check setSpectrumQualityHighAction..setSpectrumQualityLowAction for
                           // quality 0..3
    virtual void checkKeepHistoryAction() = 0;          // history saving item
    virtual void setSpectrumCaption(const QString&) {}  // caption text of the spectrum area

    // ---- Shared flags owned by the window --------------------------------------------
    // Set until the first station of the run is selected; the Volume line is applied only
    // while it is set.
    virtual bool nothingPlayedYet() const = 0;
    // Set while reloadSettings runs (the archive reader and the spectrum look at it).
    virtual void setReapplying(bool on) = 0;
    // The radio volume the file keeps: the one playing now (while muted, the one from
    // before the mute). `stored` is settings.Volume, the answer of a host without a radio.
    virtual float volumeToKeep(float stored) { return stored; }

    // ---- Hooks of other subsystems (no-ops until they exist) --------------------------
    virtual void showRadioVolume() {}
    virtual void updateBufferHint() {}
    virtual void enterFullBuffer() {}  // PreLoading 99: full-buffer state
    virtual void readHistory() {}
    virtual void readArchive() {}  // MyStations.inf read again
    virtual void readHistoryExclusions() {}
    virtual void readSilentWords() {}
    // The program's own options file beside Settings.ini, read from the settled data folder.
    virtual void readOptions() {}

    // reloadSettings only.
    virtual void writeHistory() {}
    virtual void clearHistoryMemo() {}  // the history down to its heading line
    virtual void disableFavouriteButton() {}
    virtual bool proxyPanelVisible() const { return false; }  // proxy panel shown
    virtual void fillProxyPanel() {}
    virtual void applyProxy() {}
    virtual void syncAutostart() {}
    virtual void refreshProxySummary() {}
    virtual void applySpectrumStyle() {}
    virtual void switchSpectrumTextStyles() {}
    virtual void restartProgram() {}

    // ---- Password scrambling (proxy) -------------------------------------------------
    // Scrambles the in-memory 8-bit password into the bytes that the PasswordProxy line
    // holds before its escapes, and back (the same operation both ways with this
    // computer's key). The identity for a host that does not scramble.
    virtual QByteArray scramblePassword(const QByteArray& plain) { return plain; }
    virtual QByteArray unscramblePassword(const QByteArray& scrambled) { return scrambled; }
};

// Who we are and where the two candidate data folders are. Empty folder fields mean the
// system's: the running binary's folder and the XDG Documents folder.
struct ReadContext {
    QString ProductName = QStringLiteral("Tembrola");
    QString ProgramVersion;  // four-part, e.g. 1.0.0.0
    QString systemVersion = QStringLiteral("10");
    QString exeFolder;        // override of the binary's folder (tests)
    QString documentsFolder;  // override of the Documents folder (tests)
};

// The context of this program: identity from the build, the system's folders.
ReadContext programReadContext();

// State of the settings file besides the record itself.
struct SettingsState {
    // Value part of the password line exactly as last read (or last written after a
    // password change): written back unchanged while the password was not edited.
    QByteArray PasswordProxyStored;
    bool PasswordProxyChanged = false;   // set by the proxy editor; writeSettings clears it
    bool FolderSwitched = false;         // a read moved to Documents; never cleared
    bool HistorySettingChanged = false;  // set by the history item; reloadSettings clears
};

// The input-output error of a data folder or Settings.ini that cannot be created or
// opened; what() is the system's text. readSettings lets it reach its caller.
class SettingsIoError : public std::runtime_error {
public:
    explicit SettingsIoError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The data folder rule, evaluated at every use (always ends with "/"):
//   Portable != 0 and the binary's folder can be written: that folder;
//   otherwise: Documents + "/Tembrola/".
// An installed copy (binary in a folder it cannot write, or anywhere under /usr, /bin or
// /sbin, which root can write) thus keeps its data in Documents.
QString dataFolder(const Settings& settings, const ReadContext& ctx);
// The two candidates.
QString executableFolder(const ReadContext& ctx);     // ends with "/"
QString documentsDataFolder(const ReadContext& ctx);  // Documents + "/Tembrola/"

// The start value of MyString: first 10 characters of ProductName, a blank, the first 8
// characters of ProgramVersion, padded with blanks to 19.
QString defaultMyString(const ReadContext& ctx);
// TypeOpenDialog's start value: 0 on "XP"/"2000", else 1.
int defaultTypeOpenDialog(const ReadContext& ctx);

// The 30 lines as writeSettings writes them (CR LF, Windows-1251). Left/Top come from
// `position`; the password line from `state` (see writeSettings).
QByteArray formatSettings(const Settings& settings, const SettingsState& state, SettingsHost& host,
                          QPoint position);

// Reads (or creates) Settings.ini, settles the data folder, normalises and applies every
// value, then writes the file back. Once a station has played, the radio slider is left as
// it is (and with it the mute): the volume in force is the one the user set. Throws SettingsIoError
// when the data folder or the file cannot be created or opened; values read before the error stay
// in force.
void readSettings(SettingsHost& host, Settings& settings, SettingsState& state,
                  const ReadContext& ctx);

// The settings as readSettings would find them, without creating, writing or applying
// anything (no host is told): for looking ahead before the window exists. False when there
// is no settings file (the record then keeps its values) or it cannot be read.
bool peekSettings(Settings& settings, const ReadContext& ctx);

// Writes the 30 lines from the current state. The new content replaces the old file
// atomically, so a failed write leaves the previous file whole. Failures are silent;
// the return value tells them for callers that care.
bool writeSettings(SettingsHost& host, Settings& settings, SettingsState& state,
                   const ReadContext& ctx);

// Re-reads Settings.ini and applies it again (Ctrl+U, the history item). Ends with a
// restart when the run's data folder is the Documents folder. Throws like readSettings.
void reloadSettings(SettingsHost& host, Settings& settings, SettingsState& state,
                    const ReadContext& ctx);
