// The main window's track-title duties: the controller of the history, repeats, auto-mute,
// favourites and copy, built on the window as its host, its menu commands and favourites
// button, the station road's hooks, and the settings reader's calls into it.
#include <QMessageBox>

#include "app/main_window.h"
#include "playback/hooks.h"
#include "playback/playback.h"
#include "titles/clipboard.h"
#include "titles/favourite_button.h"
#include "titles/form_titles_host.h"
#include "titles/title_logic.h"
#include "titles/titles_controller.h"

namespace {

// The station road's calls into the titles; the same for every window. A window without
// its controller (built but never created) gets the plain behaviour.
void installRoadHooks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    PlaybackHooks& h = hooks();
    h.RecordTitle = [](MainWindow& f, const QString& station) {
        return f.Titles ? f.Titles->RecordTitle(station) : false;
    };
    h.IsExcludedTitle = [](MainWindow& f) {
        if (f.Titles) return f.Titles->IsExcludedTitle();
        f.IsExcludedTitle = titles::IsExcludedText(f.trackTitle, {});
        return f.IsExcludedTitle;
    };
    h.applyAutoMute = [](MainWindow& f) {
        if (f.Titles) f.Titles->applyAutoMute();
    };
}

}  // namespace

void MainWindow::installTitles() {
    if (Titles) return;
    titlesWindowHost = std::make_unique<titles::FormTitlesHost>(*this);
    titles::FormTitlesHost& host = *titlesWindowHost;
    host.dataFolderHook = [this] { return dataFolder(); };
    host.openAsTextHook = [](const QString& path) { openInTextEditor(path); };
    host.writeSettingsHook = [this] { writeSettings(); };
    host.updateSettingsHook = [this] {
        try {
            ::reloadSettings(*this, Settings, settingsFileState, readContext());
        } catch (const SettingsIoError& e) {
            QMessageBox::critical(this, ProductName, e.message());
        }
    };
    host.historySettingChangedHook = [this](bool on) {
        settingsFileState.HistorySettingChanged = on;
    };
    // The mute command of the station road (toggleMuteAction's click), also while the item is
    // disabled.
    host.muteToggleHook = [this] { toggleMute(*this); };
    host.disableCopyHook = [this] { hook::disableCopyTitle(*this); };
    Titles = std::make_unique<titles::TitlesController>(host);
    installRoadHooks();

    titles::InstallFavouriteButtonBehaviour(
        favouriteButton, {addFavouriteIcons, mainMenu, [this] { bringToFrontUnfocused(); },
                          [this] { hook::disableCopyTitle(*this); }});
    connect(favouriteButton, &QPushButton::clicked, this, [this] {
        if (Titles) Titles->onFavouriteButtonClicked();
    });

    auto command = [this](QAction* a, void (titles::TitlesController::*handler)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, handler] {
                if (Titles) (Titles.get()->*handler)();
            });
    };
    command(openHistoryAction, &titles::TitlesController::openHistory);  // "Открыть историю"
    command(editHistoryExclusionsAction,
            &titles::TitlesController::editHistoryExclusions);  // exclusions of the history
    command(openFavouritesAction, &titles::TitlesController::openFavourites);  // favourites
    command(editSilentWordsAction,
            &titles::TitlesController::editSilentWords);  // silent words of the auto-mute
    command(copyTitleAction, &titles::TitlesController::copyTitle);  // copy the title
    // "Копировать" of the proxy text: the text as proxySummary shows it, the password masked.
    if (QAction* n22 = copyProxySettingsAction)
        connect(n22, &QAction::triggered, this, [this] {
            if (proxySummary) titles::copyToClipboard(proxySummary->text());
        });
    if (QAction* n23 = keepHistoryAction)
        connect(n23, &QAction::triggered, this, [this](bool checked) {
            if (Titles) Titles->keepHistory(checked);
        });
}

// ---- Calls of the settings reader ------------------------------------------------------------

void MainWindow::readHistory() {
    if (Titles) Titles->readHistory();
}

void MainWindow::readHistoryExclusions() {
    if (Titles) Titles->readHistoryExclusions();
}

void MainWindow::readSilentWords() {
    if (Titles) Titles->readSilentWords();
}

void MainWindow::writeHistory() {
    if (Titles) Titles->writeHistory();
}

void MainWindow::clearHistoryMemo() {
    // Empties the history to its heading and queues its write; writeHistory follows.
    if (Titles) Titles->ClearHistory();
}

void MainWindow::disableFavouriteButton() {
    if (favouriteButton) favouriteButton->setEnabled(false);
}
