// The radio volume (the stream's own volume attribute), the computer volume (the output's
// master level), the mute toggle with its blinking button and the stepwise fade-in.
#include <cmath>

#include "app/main_window.h"
#include "playback/playback.h"
#include "playback/volume_curves.h"

namespace {
// Percent of a 0..1 volume, truncated; the small allowance keeps 0.29f from giving 28.
int truncPercent(float v) {
    return static_cast<int>(std::trunc(static_cast<double>(v) * 100.0 + 1e-4));
}

// The mute button's normal picture.
void showPicture(MainWindow& f) {
    if (f.muteButton) f.muteButton->setPixmap(f.muteNormalPicture);
}
bool imageShown(MainWindow& f) {
    return f.muteButton && !f.muteButton->pixmap().isNull();
}

void setMuteItem(MainWindow& f, bool muted) {
    QAction* n9 = f.toggleMuteAction;
    if (!n9) return;
    n9->setText(muted ? QStringLiteral("MUTE OFF") : QStringLiteral("MUTE ON"));
    const int image = muted ? 7 : 6;
    if (f.menuIcons.size() > image) n9->setIcon(f.menuIcons[image]);
}
}  // namespace

void onRadioVolumeSliderChanged(MainWindow& f) {
    if (!f.radioVolumeSlider) return;
    PlaybackState& s = pb(f);
    f.radioVolume = f.radioVolumeSlider->value() / 100.0f;
    showRadioVolume(f);
    DWORD time = 1;
    if (f.autoMuted || f.unmuteAtOnce) {
        time = static_cast<DWORD>(qMax(1, f.autoMuted ? f.Settings.FadeOut : f.Settings.FadeIn));
        f.unmuteAtOnce = 0;
    }
    BASS_ChannelSlideAttribute(f.streamHandle.load(), BASS_ATTRIB_VOL, f.radioVolume.load(), time);
    if (f.muted == 1) {
        f.muted = 0;
        f.autoMuted = 0;
        setMuteItem(f, false);
        s.SavedVolume = 0.0f;
        if (f.muteBlink) f.muteBlink->stop();
        if (!imageShown(f)) showPicture(f);
    }
}

void showRadioVolume(MainWindow& f) {
    const int v = radioVolumeNumber(f.radioVolume.load());
    if (f.radioVolumeSlider && (v == 0 || v == 100)) f.radioVolumeSlider->setValue(v);
    if (f.radioVolumeNumber) f.radioVolumeNumber->setText(QString::number(v));
    if (f.radioVolumeNumberShadow) f.radioVolumeNumberShadow->setText(QString::number(v));
}

void switchMuteState(MainWindow& f) {
    PlaybackState& s = pb(f);
    if (!f.muted) {
        s.SavedVolume = f.radioVolume.load();
        if (f.radioVolumeSlider) f.radioVolumeSlider->setValue(0);
        f.muted = 1;
        setMuteItem(f, true);
    } else {
        f.radioVolume = s.SavedVolume;
        if (f.unmuteAtOnce) {
            if (f.radioVolumeSlider) f.radioVolumeSlider->setValue(truncPercent(s.SavedVolume));
        } else {
            startStepwiseFadeIn(f);
        }
        f.muted = 0;
        setMuteItem(f, false);
        if (f.muteBlink) f.muteBlink->stop();
        f.autoMuted = 0;
    }
}

void startStepwiseFadeIn(MainWindow& f) {
    PlaybackState& s = pb(f);
    s.FadeTarget = truncPercent(f.radioVolume.load());
    s.FadeStep = fadeStep(s.SystemVolume);
    if (f.fadeStep) f.fadeStep->start();
}

void onFadeStepTimeout(MainWindow& f) {
    PlaybackState& s = pb(f);
    s.FadePosition += s.FadeStep;
    if (s.FadePosition <= s.FadeTarget) {
        if (f.radioVolumeSlider) f.radioVolumeSlider->setValue(s.FadePosition);
    } else {
        if (f.radioVolumeSlider) f.radioVolumeSlider->setValue(s.FadeTarget);
        if (f.fadeStep) f.fadeStep->stop();
        s.FadePosition = 0;
    }
}

void toggleMute(MainWindow& f) {
    if (f.muted == 1)
        showPicture(f);
    else if (f.muteBlink)
        f.muteBlink->start();
    switchMuteState(f);
}

void onMuteBlinkTimeout(MainWindow& f) {
    if (!f.muteButton) return;
    if (imageShown(f))
        f.muteButton->setPixmap(QPixmap());
    else
        showPicture(f);
}

void Label1Click(MainWindow& f) {
    f.radioVolume = 1.0f;
    pb(f).FadePosition = f.radioVolumeSlider ? f.radioVolumeSlider->value() : 0;
    startStepwiseFadeIn(f);
}

void Label2Click(MainWindow& f) {
    if (f.systemVolumeSlider) f.systemVolumeSlider->setValue(33);
}

void onSystemVolumePollTimeout(MainWindow& f) {
    if (f.systemVolumeSlider && f.systemVolumeSlider->underMouse()) return;
    readSystemVolume(f);
}

void readSystemVolume(MainWindow& f) {
    const float level = BASS_GetVolume();
    if (level < 0.0f) return;  // unreadable this tick: leave the slider alone
    PlaybackState& s = pb(f);
    s.SystemVolume = curveFromSystemLevel(level);
    if (!f.systemVolumeSlider) return;
    // The slider follows the computer's level; that is no request to change the level.
    s.FollowingSystemVolume = true;
    f.systemVolumeSlider->setValue(positionFromCurve(s.SystemVolume));
    s.FollowingSystemVolume = false;
}

void onSystemVolumeSliderChanged(MainWindow& f) {
    if (!f.systemVolumeSlider) return;
    PlaybackState& s = pb(f);
    s.SystemVolume = systemLevelFromPosition(f.systemVolumeSlider->value());
    showSystemVolume(f);
    // Only the user changes the computer's volume: a slider that merely shows the level
    // read from the system (snapped to its steps) never writes it back.
    if (!s.FollowingSystemVolume) applySystemVolume(f);
}

void showSystemVolume(MainWindow& f) {
    if (!f.systemVolumeSlider) return;
    const int v = f.systemVolumeSlider->value();
    if (v == 0 || v == 100) f.systemVolumeSlider->setValue(v);
    if (f.systemVolumeNumber) f.systemVolumeNumber->setText(QString::number(v));
    if (f.systemVolumeNumberShadow) f.systemVolumeNumberShadow->setText(QString::number(v));
}

void applySystemVolume(MainWindow& f) {
    // The device level is only handed over while the output is open: the slider is
    // disabled before, and a position set while the window is built must not change the
    // computer's volume.
    if (f.outputActive) BASS_SetVolume(pb(f).SystemVolume);
}

float MainWindow::volumeToKeep(float stored) {
    // Until the volume handlers are connected the slider has not taken the setting over.
    if (!pb(*this).installed) return stored;
    PlaybackState& s = pb(*this);
    if (muted) return s.SavedVolume;
    // A fade-in after an un-mute is on its way to the volume the user had.
    if (fadeStep && fadeStep->isActive()) return s.FadeTarget / 100.0f;
    return radioVolume.load();
}
