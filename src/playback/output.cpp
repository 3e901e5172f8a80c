// Opening and closing the audio output, and the global mute key that lives while it is open.
#include <QCoreApplication>
#include <QMessageBox>

#include "app/tform1.h"
#include "playback/display_trace.h"
#include "playback/gui_link.h"
#include "playback/hooks.h"
#include "playback/hotkey_x11.h"
#include "playback/playback.h"

void ShowAudioError(TForm1& f, const QString& text) {
    const QString message =
        text + "\r\n" + "(error code: " + QString::number(BASS_ErrorGetCode()) + ")";
    QMessageBox box(QMessageBox::NoIcon, QString(), message, QMessageBox::Ok, &f);
    traceDisplay("ErrorBox", message);
    box.exec();
}

namespace {
// Without sound the player has nothing to do: after the message it ends the normal way
// (the window's end writes the settings), once the message loop runs.
void endWithoutSound() {
    // exit(), not quit(): quit() first asks the windows to close, and this window
    // answers a close request by hiding into the tray.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
}  // namespace

bool bassactivate(TForm1& f) {
    PlaybackState& s = pb(f);
    setNotifyWindow(s.link);
    if ((BASS_GetVersion() >> 16) != BASSVERSION) {
        QMessageBox box(QMessageBox::Critical, QString(),
                        QStringLiteral("Загружена некорректная версия BASS.DLL"), QMessageBox::Ok);
        box.exec();
        endWithoutSound();
        return false;
    }
    bool opened = false;
    for (DWORD rate : {192000u, 96000u, 48000u, 44100u}) {
        if (BASS_Init(-1, rate, BASS_DEVICE_DSOUND, &f, nullptr)) {
            opened = true;
            break;
        }
    }
    if (!opened) {
        ShowAudioError(f, QStringLiteral("Звуковое устройство не обнаружено"));
        endWithoutSound();
        return false;
    }
    BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 1);
    BASS_SetConfig(BASS_CONFIG_NET_PREBUF, 0);
    if (f.Timer1) f.Timer1->start();
    if (f.Timer4) f.Timer4->start();
    if (f.WinVersion != QLatin1String("XP") && f.WinVersion != QLatin1String("2000")) {
        if (f.TrackBar2) f.TrackBar2->setEnabled(true);
        if (f.Label2) f.Label2->setEnabled(true);
        if (f.Label8) f.Label8->setVisible(true);
    }
    hook::CheckProxy(f);
    f.OutputActive = true;
    // Global Alt+M; a failure to grab is silent.
    TForm1* form = &f;
    s.hotKey = std::make_unique<HotKeyGrab>([form] { GlobalMute(*form); });
    traceDisplay("Output", "open");
    return true;
}

void bassdeactivate(TForm1& f) {
    PlaybackState& s = pb(f);
    for (QTimer* t : {f.Timer1, f.Timer4, f.Timer7, f.Timer9})
        if (t) t->stop();
    if (f.TrackBar2) f.TrackBar2->setEnabled(false);
    // A worker still connecting sees the new generation and ends quietly; the release
    // below aborts its open.
    ++s.link->outputGeneration;
    BASS_Free();
    const bool wasOpen = f.OutputActive;
    f.OutputActive = false;
    if (f.Label2) f.Label2->setEnabled(false);
    if (f.Label8) f.Label8->setVisible(false);
    s.hotKey.reset();
    if (wasOpen) traceDisplay("Output", "closed");
}

void Timer7Timer(TForm1& f) {
    if (f.Timer7) f.Timer7->stop();
    bassdeactivate(f);
}

void GlobalMute(TForm1& f) {
    traceDisplay("HotKey", "Alt+M");
    N9Click(f);
}
