#pragma once
// The application as the title duties' host: the title, the mute flags, the history item
// and the favourites button are taken from the parts that own them.
#include "titles/titles_host.h"

class Application;

class ApplicationTitlesHost : public titles::TitlesHost {
public:
    explicit ApplicationTitlesHost(Application& app) : app_(app) {}

    QString dataFolder() const override;
    Settings& settings() override;
    QString systemVersion() const override;
    QString trackTitle() const override;
    QString shownTitle() const override;
    bool stationJustStarted() const override;
    bool muted() const override;
    bool autoMuted() const override;
    void setAutoMuted(bool on) override;
    void setUnmuteAtOnce(bool on) override;
    void setExcludedTitle(bool on) override;
    void setHistorySettingChanged(bool on) override;

    void muteToggle() override;
    void openAsText(const QString& path) override;
    void writeSettings() override;
    void updateSettings() override;
    void disableCopyCommand() override;

    void setFavouriteButtonEnabled(bool on) override;
    void setPlayTimeRunning(bool on) override;
    void resetPlayTimeCaption() override;
    void setHistoryItemChecked(bool on) override;
    void setHistoryItemImage(int menuIconIndex) override;
    bool askYesNo(const QString& caption, const QString& text) override;

private:
    Application& app_;
};
