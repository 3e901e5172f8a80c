#pragma once
// What the track-title duties (history, repeats, auto-mute, favourites, copy) need from
// the main window. The window implements it (see form_titles_host.h); tests use a fake.
// Every call is made on the GUI thread.
#include <QString>

#include "core/settings.h"

namespace titles {

class TitlesHost {
public:
    virtual ~TitlesHost() = default;

    // ---- State ------------------------------------------------------------------------
    virtual QString dataFolder() const = 0;       // dataFolder: folder of the data files
    virtual Settings& settings() = 0;            // settings
    virtual QString systemVersion() const = 0;       // systemVersion ("10" on Linux)
    virtual QString trackTitle() const = 0;       // trackTitle
    virtual QString shownTitle() const = 0;       // the text of titleText
    virtual bool stationJustStarted() const = 0;  // stationJustStarted
    virtual bool muted() const = 0;               // muted
    virtual bool autoMuted() const = 0;           // autoMuted
    virtual void setAutoMuted(bool on) = 0;
    virtual void setUnmuteAtOnce(bool on) = 0;           // unmuteAtOnce
    virtual void setExcludedTitle(bool on) = 0;          // the answer of the last check
    virtual void setHistorySettingChanged(bool on) = 0;  // HistorySettingChanged

    // ---- Commands of other parts of the window -------------------------------------------
    virtual void muteToggle() = 0;  // the click of the mute command toggleMuteAction
    virtual void openAsText(const QString& path) = 0;  // openInTextEditor
    virtual void writeSettings() = 0;                  // writeSettings
    virtual void updateSettings() = 0;                 // reloadSettings
    virtual void disableCopyCommand() = 0;             // disableCopyTitle

    // ---- Controls ---------------------------------------------------------------------
    virtual void setFavouriteButtonEnabled(bool on) = 0;  // favouriteButton
    virtual void setPlayTimeRunning(bool on) = 0;         // start / stop playTimeTick
    virtual void
    resetPlayTimeCaption() = 0;  // spectrumViewGroup := PlayTimePrefix + PlayTimeZero + 2 blanks
    virtual void setHistoryItemChecked(bool on) = 0;            // check mark of keepHistoryAction
    virtual void setHistoryItemImage(int menuIconIndex) = 0;  // picture of keepHistoryAction
    // Warning box with Yes and No (No the default); true for Yes.
    virtual bool askYesNo(const QString& caption, const QString& text) = 0;
};

}  // namespace titles
