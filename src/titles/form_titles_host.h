#pragma once
// The main window as the title duties' host: controls and shared state are taken from the
// MainWindow directly; the operations other parts of the window own are hooks the window sets
// when it creates the host (data folder, openInTextEditor, writeSettings, reloadSettings, the flag
// HistorySettingChanged). Without a hook the host does the plain thing noted below.
#include <functional>

#include "app/main_window.h"
#include "titles/titles_host.h"

namespace titles {

class FormTitlesHost : public TitlesHost {
public:
    explicit FormTitlesHost(MainWindow& form) : form_(form) {}

    std::function<QString()> dataFolderHook;              // dataFolder; required
    std::function<void(const QString&)> openAsTextHook;   // openInTextEditor; none: nothing
    std::function<void()> writeSettingsHook;              // writeSettings; none: nothing
    std::function<void()> updateSettingsHook;             // reloadSettings; none: nothing
    std::function<void(bool)> historySettingChangedHook;  // HistorySettingChanged :=
    std::function<void()> muteToggleHook;                 // none: triggers toggleMuteAction
    std::function<void()> disableCopyHook;  // disableCopyTitle; none: copyTitleAction off, image 13

    QString dataFolder() const override;
    TSettings& settings() override { return form_.Settings; }
    QString winVersion() const override { return form_.WinVersion; }
    QString trackTitle() const override { return form_.trackTitle; }
    QString shownTitle() const override;
    bool stationJustStarted() const override { return form_.stationJustStarted; }
    bool muted() const override { return form_.muted != 0; }
    bool autoMuted() const override { return form_.autoMuted != 0; }
    void setAutoMuted(bool on) override { form_.autoMuted = on ? 1 : 0; }
    void setUnmuteAtOnce(bool on) override { form_.unmuteAtOnce = on ? 1 : 0; }
    void setExcludedTitle(bool on) override { form_.IsExcludedTitle = on; }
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
    void setHistoryItemImage(int imageList2Index) override;
    bool askYesNo(const QString& caption, const QString& text) override;

private:
    MainWindow& form_;
};

}  // namespace titles
