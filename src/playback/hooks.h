#pragma once
// Operations of other subsystems that the station road calls. Each subsystem installs its
// operation into hooks() when it is built in; until then the defaults in hooks.cpp run.
// Everything here is called on the GUI thread.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class MainWindow;

struct PlaybackHooks {
    // Repeat detection and history for the title now in trackTitle, shown with the station
    // text `station`: true when it was recorded as a new entry (the play time restarts).
    std::function<bool(MainWindow&, const QString& station)> RecordTitle;
    // The current trackTitle holds an exclusion word, or is blank or "-".
    std::function<bool(MainWindow&)> IsExcludedTitle;
    // Advertisement auto-mute check after a title or while buffering is shown.
    std::function<void(MainWindow&)> applyAutoMute;
    // Enables / disables the copy command copyTitleAction before mainMenu opens.
    std::function<void(MainWindow&)> enableCopyTitle;
    std::function<void(MainWindow&)> disableCopyTitle;
    // Hands the proxy setting to the engine (BASS_CONFIG_NET_PROXY).
    std::function<void(MainWindow&)> applyProxy;
    // The archive button "URLBox": the link to play, or nullopt when the archive reader
    // has to run first (it then starts the connection itself through startConnectWorker).
    std::function<std::optional<QByteArray>(MainWindow&)> ArchiveLinkToPlay;
};

// The installed operations; fields left empty fall back to the defaults.
PlaybackHooks& hooks();

// Callers use these: the installed hook, or the default.
namespace hook {
bool RecordTitle(MainWindow& f, const QString& station);
bool IsExcludedTitle(MainWindow& f);
void applyAutoMute(MainWindow& f);
void enableCopyTitle(MainWindow& f);
void disableCopyTitle(MainWindow& f);
void applyProxy(MainWindow& f);
std::optional<QByteArray> ArchiveLinkToPlay(MainWindow& f);
}  // namespace hook
