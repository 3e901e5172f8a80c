#pragma once
// What the track-title duties (history, repeats, auto-mute, favourites, copy) need from
// the main window. The window implements it (see form_titles_host.h); tests use a fake.
// Every call is made on the GUI thread.
#include <QString>

#include "app/settings.h"

namespace titles {

class TitlesHost {
public:
    virtual ~TitlesHost() = default;

    // ---- State ------------------------------------------------------------------------
    virtual QString dataFolder() const = 0;       // DataFolder: folder of the data files
    virtual TSettings& settings() = 0;            // Settings
    virtual QString winVersion() const = 0;       // WinVersion ("10" on Linux)
    virtual QString trackTitle() const = 0;       // TrackTitle
    virtual QString shownTitle() const = 0;       // the text of Label3
    virtual bool stationJustStarted() const = 0;  // StationJustStarted
    virtual bool muted() const = 0;               // Muted
    virtual bool autoMuted() const = 0;           // AutoMuted
    virtual void setAutoMuted(bool on) = 0;
    virtual void setUnmuteAtOnce(bool on) = 0;           // UnmuteAtOnce
    virtual void setExcludedTitle(bool on) = 0;          // IsExcludedTitle, kept for the window
    virtual void setHistorySettingChanged(bool on) = 0;  // HistorySettingChanged

    // ---- Commands of other parts of the window -------------------------------------------
    virtual void muteToggle() = 0;                     // the click of the mute command N9
    virtual void openAsText(const QString& path) = 0;  // OpenAsText
    virtual void writeSettings() = 0;                  // Writecfg
    virtual void updateSettings() = 0;                 // UpdateSettings
    virtual void disableCopyCommand() = 0;             // n7EnableF

    // ---- Controls ---------------------------------------------------------------------
    virtual void setFavouriteButtonEnabled(bool on) = 0;  // BitBtn1
    virtual void setPlayTimeRunning(bool on) = 0;         // start / stop Timer6
    virtual void
    resetPlayTimeCaption() = 0;  // GroupBox3 := PlayTimePrefix + PlayTimeZero + 2 blanks
    virtual void setHistoryItemChecked(bool on) = 0;            // check mark of N23
    virtual void setHistoryItemImage(int imageList2Index) = 0;  // picture of N23
    // Warning box with Yes and No (No the default); true for Yes.
    virtual bool askYesNo(const QString& caption, const QString& text) = 0;
};

}  // namespace titles
