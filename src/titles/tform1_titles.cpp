// The main window's track-title duties: the controller of the history, repeats, auto-mute,
// favourites and copy, built on the window as its host, its menu commands and favourites
// button, the station road's hooks, and the settings reader's calls into it.
#include <QMessageBox>

#include "app/tform1.h"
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
    h.RecordTitle = [](TForm1& f, const QString& station) {
        return f.Titles ? f.Titles->RecordTitle(station) : false;
    };
    h.IsExcludedTitle = [](TForm1& f) {
        if (f.Titles) return f.Titles->IsExcludedTitle();
        f.IsExcludedTitle = titles::IsExcludedText(f.TrackTitle, {});
        return f.IsExcludedTitle;
    };
    h.checkreklama = [](TForm1& f) {
        if (f.Titles) f.Titles->checkreklama();
    };
}

}  // namespace

void TForm1::installTitles() {
    if (Titles) return;
    TitlesWindowHost = std::make_unique<titles::FormTitlesHost>(*this);
    titles::FormTitlesHost& host = *TitlesWindowHost;
    host.dataFolderHook = [this] { return DataFolder(); };
    host.openAsTextHook = [](const QString& path) { OpenAsText(path); };
    host.writeSettingsHook = [this] { Writecfg(); };
    host.updateSettingsHook = [this] {
        try {
            ::UpdateSettings(*this, Settings, SettingsFileState, readContext());
        } catch (const SettingsIoError& e) {
            QMessageBox::critical(this, ProductName, e.message());
        }
    };
    host.historySettingChangedHook = [this](bool on) {
        SettingsFileState.HistorySettingChanged = on;
    };
    // The mute command of the station road (N9's click), also while the item is disabled.
    host.muteToggleHook = [this] { N9Click(*this); };
    host.disableCopyHook = [this] { hook::n7EnableF(*this); };
    Titles = std::make_unique<titles::TitlesController>(host);
    installRoadHooks();

    titles::InstallFavouriteButtonBehaviour(
        BitBtn1, {ImageList4, PopupMenu1, [this] { Focus(); }, [this] { hook::n7EnableF(*this); }});
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (Titles) Titles->BitBtn1Click();
    });

    auto command = [this](int n, void (titles::TitlesController::*handler)()) {
        if (QAction* a = N[static_cast<size_t>(n)])
            connect(a, &QAction::triggered, this, [this, handler] {
                if (Titles) (Titles.get()->*handler)();
            });
    };
    command(25, &titles::TitlesController::N24Click);  // "Открыть историю"
    command(29, &titles::TitlesController::N29Click);  // exclusions of the history
    command(26, &titles::TitlesController::N26Click);  // favourites
    command(30, &titles::TitlesController::N30Click);  // silent words of the auto-mute
    command(7, &titles::TitlesController::N7Click);    // copy the title
    // "Копировать" of the proxy text: the text as Label14 shows it, the password masked.
    if (QAction* n22 = N[22])
        connect(n22, &QAction::triggered, this, [this] {
            if (Label14) titles::CopyToClipboard(Label14->text());
        });
    if (QAction* n23 = N[23])
        connect(n23, &QAction::triggered, this, [this](bool checked) {
            if (Titles) Titles->N23Click(checked);
        });
}

// ---- Calls of the settings reader ------------------------------------------------------------

void TForm1::ReadPlayHistory() {
    if (Titles) Titles->ReadPlayHistory();
}

void TForm1::ReadExWords() {
    if (Titles) Titles->ReadExWords();
}

void TForm1::ReadSilentWords() {
    if (Titles) Titles->ReadSilentWords();
}

void TForm1::WritePlayHistory() {
    if (Titles) Titles->WritePlayHistory();
}

void TForm1::clearHistoryMemo() {
    // Empties the history to its heading and queues its write; WritePlayHistory follows.
    if (Titles) Titles->ClearHistory();
}

void TForm1::disableBitBtn1() {
    if (BitBtn1) BitBtn1->setEnabled(false);
}
