#pragma once
// Operations of other subsystems that the station road calls. Each subsystem installs its
// operation into hooks() when it is built in; until then the defaults below run (most do
// nothing). Everything here is called on the GUI thread.
#include <QString>
#include <functional>
#include <optional>

class TForm1;

struct PlaybackHooks {
    // Repeat detection and history (titles): true = do not record the title.
    std::function<bool(TForm1&)> IsRepeatTitle;
    // Sets HistoryCounter for the entry about to be appended and returns it.
    std::function<int(TForm1&)> SetNumber;
    std::function<void(TForm1&)> WritePlayHistory;
    // The current TrackTitle holds an exclusion word, or is blank or "-".
    std::function<bool(TForm1&)> IsExcludedTitle;
    // Advertisement auto-mute check after a title or while buffering is shown.
    std::function<void(TForm1&)> checkreklama;
    // Exit command forms of N1: radio-off ("Выкл.") and exit ("Выход").
    std::function<void(TForm1&)> SetOff;
    std::function<void(TForm1&)> SetExit;
    // Starts a new copy of the program (which resumes the station) and ends this one.
    std::function<void(TForm1&)> restart;
    // Brings the main window to the front without a focused control.
    std::function<void(TForm1&)> Focus;
    // Enables / disables the copy command N7 before PopupMenu1 opens.
    std::function<void(TForm1&)> n7EnableT;
    std::function<void(TForm1&)> n7EnableF;
    // Hands the proxy setting to the engine (BASS_CONFIG_NET_PROXY).
    std::function<void(TForm1&)> CheckProxy;
    // The data folder, ending with a path separator.
    std::function<QString(TForm1&)> DataFolder;
    // The archive button "URLBox": the link to play, or nullopt when the archive reader
    // has to run first (it then starts the connection itself through startConnectWorker).
    std::function<std::optional<QByteArray>(TForm1&)> ArchiveLinkToPlay;
};

// The installed operations; fields left empty fall back to the defaults.
PlaybackHooks& hooks();

// Callers use these: the installed hook, or the default.
namespace hook {
bool IsRepeatTitle(TForm1& f);
int SetNumber(TForm1& f);
void WritePlayHistory(TForm1& f);
bool IsExcludedTitle(TForm1& f);
void checkreklama(TForm1& f);
void SetOff(TForm1& f);
void SetExit(TForm1& f);
void restart(TForm1& f);
void Focus(TForm1& f);
void n7EnableT(TForm1& f);
void n7EnableF(TForm1& f);
void CheckProxy(TForm1& f);
QString DataFolder(TForm1& f);
std::optional<QByteArray> ArchiveLinkToPlay(TForm1& f);
}  // namespace hook
