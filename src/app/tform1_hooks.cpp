// Steps of other subsystems that the main window's lifecycle calls. Each one does nothing
// (or the least that keeps the window usable) until its subsystem supplies it: the
// subsystem then removes the definition here and defines the member in its own file.
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include "app/tform1.h"
#include "version.h"

// ---- Identity --------------------------------------------------------------------------------

QString TForm1::GetVersion() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(TEMBROLA_VERSION_MAJOR)
        .arg(TEMBROLA_VERSION_MINOR)
        .arg(TEMBROLA_VERSION_PATCH)
        .arg(TEMBROLA_VERSION_TWEAK + 0);
}

QString TForm1::GetWinVer() { return QStringLiteral("10"); }

// ---- Data folder -----------------------------------------------------------------------------

QString TForm1::DataFolder() const {
    if (Settings.Portable == 1) return QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/Tembrola/");
}

// ---- Window shell ----------------------------------------------------------------------------

void TForm1::installAppHintHook() {}

void TForm1::installAppMessageHook() {}

void TForm1::installSliderFrameProc() {}

// ---- Settings --------------------------------------------------------------------------------

void TForm1::Readcfg() {
    // Until the settings file exists the window is placed as for a first start.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->geometry();
        move(r.width() / 2 - frameGeometry().width() / 2, r.height() / 2 - frameGeometry().height() / 2);
    }
}

void TForm1::Writecfg() {}

// ---- Update check ----------------------------------------------------------------------------

void TForm1::VeriVer() {}

// ---- Spectrum --------------------------------------------------------------------------------

void TForm1::RandomNote() {}

void TForm1::SpectrumBitmapCreate() {}

void TForm1::SpectrumBitmapFree() {}

// ---- Autorun ---------------------------------------------------------------------------------

void TForm1::CheckAutoRun() {}

void TForm1::unregautorun() {}
