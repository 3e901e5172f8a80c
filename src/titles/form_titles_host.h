#pragma once
// The main window as the title duties' host: controls and shared state are taken from the
// TForm1 directly; the operations other parts of the window own are hooks the window sets
// when it creates the host (data folder, OpenAsText, Writecfg, UpdateSettings, the flag
// HistorySettingChanged). Without a hook the host does the plain thing noted below.
#include <functional>

#include "app/tform1.h"
#include "titles/titles_host.h"

namespace titles {

class FormTitlesHost : public TitlesHost {
public:
    explicit FormTitlesHost(TForm1& form) : form_(form) {}

    std::function<QString()> dataFolderHook;              // DataFolder; required
    std::function<void(const QString&)> openAsTextHook;   // OpenAsText; none: nothing
    std::function<void()> writeSettingsHook;              // Writecfg; none: nothing
    std::function<void()> updateSettingsHook;             // UpdateSettings; none: nothing
    std::function<void(bool)> historySettingChangedHook;  // HistorySettingChanged :=
    std::function<void()> muteToggleHook;                 // none: triggers N9
    std::function<void()> disableCopyHook;                // n7EnableF; none: N7 off, image 13

    QString dataFolder() const override;
    TSettings& settings() override { return form_.Settings; }
    QString winVersion() const override { return form_.WinVersion; }
    QString trackTitle() const override { return form_.TrackTitle; }
    QString shownTitle() const override;
    bool stationJustStarted() const override { return form_.StationJustStarted; }
    bool muted() const override { return form_.Muted != 0; }
    bool autoMuted() const override { return form_.AutoMuted != 0; }
    void setAutoMuted(bool on) override { form_.AutoMuted = on ? 1 : 0; }
    void setUnmuteAtOnce(bool on) override { form_.UnmuteAtOnce = on ? 1 : 0; }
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
    TForm1& form_;
};

}  // namespace titles
