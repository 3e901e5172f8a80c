// Opening and closing the audio output, and the global mute key that lives while it is open.
#include <QCoreApplication>
#include <QMessageBox>

#include "app/main_window.h"
#include "playback/display_trace.h"
#include "playback/gui_link.h"
#include "playback/hooks.h"
#include "playback/hotkey_x11.h"
#include "playback/playback.h"

void showAudioError(MainWindow& f, const QString& text) {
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

bool openAudioOutput(MainWindow& f) {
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
        showAudioError(f, QStringLiteral("Звуковое устройство не обнаружено"));
        endWithoutSound();
        return false;
    }
    BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 1);
    BASS_SetConfig(BASS_CONFIG_NET_PREBUF, 0);
    if (f.systemVolumePoll) f.systemVolumePoll->start();
    if (f.spectrumFrame) f.spectrumFrame->start();
    if (f.WinVersion != QLatin1String("XP") && f.WinVersion != QLatin1String("2000")) {
        if (f.systemVolumeSlider) f.systemVolumeSlider->setEnabled(true);
        if (f.systemVolumeNumber) f.systemVolumeNumber->setEnabled(true);
        if (f.systemVolumeNumberShadow) f.systemVolumeNumberShadow->setVisible(true);
    }
    hook::applyProxy(f);
    f.outputActive = true;
    // Global Alt+M; a failure to grab is silent.
    MainWindow* form = &f;
    s.hotKey = std::make_unique<HotKeyGrab>([form] { onGlobalMuteKey(*form); });
    traceDisplay("Output", "open");
    return true;
}

void closeAudioOutput(MainWindow& f) {
    PlaybackState& s = pb(f);
    for (QTimer* t : {f.systemVolumePoll, f.spectrumFrame, f.outputReleaseDelay, f.bitrateCheck})
        if (t) t->stop();
    if (f.systemVolumeSlider) f.systemVolumeSlider->setEnabled(false);
    // A worker still connecting sees the new generation and ends quietly; the release
    // below aborts its open.
    ++s.link->outputGeneration;
    BASS_Free();
    const bool wasOpen = f.outputActive;
    f.outputActive = false;
    if (f.systemVolumeNumber) f.systemVolumeNumber->setEnabled(false);
    if (f.systemVolumeNumberShadow) f.systemVolumeNumberShadow->setVisible(false);
    s.hotKey.reset();
    if (wasOpen) traceDisplay("Output", "closed");
}

void onOutputReleaseDelayTimeout(MainWindow& f) {
    if (f.outputReleaseDelay) f.outputReleaseDelay->stop();
    closeAudioOutput(f);
}

void onGlobalMuteKey(MainWindow& f) {
    traceDisplay("HotKey", "Alt+M");
    toggleMute(f);
}
