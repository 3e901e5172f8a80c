#pragma once
// Operations of other subsystems that the station road calls. Each subsystem installs its
// operation into hooks() when it is built in; until then the defaults in hooks.cpp run.
// Everything here is called on the GUI thread.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class TForm1;

struct PlaybackHooks {
    // Repeat detection and history for the title now in TrackTitle, shown with the station
    // text `station`: true when it was recorded as a new entry (the play time restarts).
    std::function<bool(TForm1&, const QString& station)> RecordTitle;
    // The current TrackTitle holds an exclusion word, or is blank or "-".
    std::function<bool(TForm1&)> IsExcludedTitle;
    // Advertisement auto-mute check after a title or while buffering is shown.
    std::function<void(TForm1&)> checkreklama;
    // Enables / disables the copy command N7 before PopupMenu1 opens.
    std::function<void(TForm1&)> n7EnableT;
    std::function<void(TForm1&)> n7EnableF;
    // Hands the proxy setting to the engine (BASS_CONFIG_NET_PROXY).
    std::function<void(TForm1&)> CheckProxy;
    // The archive button "URLBox": the link to play, or nullopt when the archive reader
    // has to run first (it then starts the connection itself through startConnectWorker).
    std::function<std::optional<QByteArray>(TForm1&)> ArchiveLinkToPlay;
};

// The installed operations; fields left empty fall back to the defaults.
PlaybackHooks& hooks();

// Callers use these: the installed hook, or the default.
namespace hook {
bool RecordTitle(TForm1& f, const QString& station);
bool IsExcludedTitle(TForm1& f);
void checkreklama(TForm1& f);
void n7EnableT(TForm1& f);
void n7EnableF(TForm1& f);
void CheckProxy(TForm1& f);
std::optional<QByteArray> ArchiveLinkToPlay(TForm1& f);
}  // namespace hook
