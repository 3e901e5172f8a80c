// The radio volume (the stream's own volume attribute), the computer volume (the output's
// master level), the mute toggle with its blinking button and the stepwise fade-in.
#include <algorithm>
#include <cmath>

#include "app/tform1.h"
#include "playback/playback.h"
#include "playback/volume_curves.h"

namespace {
// Percent of a 0..1 volume, truncated; the small allowance keeps 0.29f from giving 28.
int truncPercent(float v) {
    return static_cast<int>(std::trunc(static_cast<double>(v) * 100.0 + 1e-4));
}

// The mute button's normal picture.
void showPicture(TForm1& f) {
    if (f.Image2) f.Image2->setPixmap(f.Image3Picture);
}
bool imageShown(TForm1& f) {
    return f.Image2 && !f.Image2->pixmap().isNull();
}

void setMuteItem(TForm1& f, bool muted) {
    QAction* n9 = f.N[9];
    if (!n9) return;
    n9->setText(muted ? QStringLiteral("MUTE OFF") : QStringLiteral("MUTE ON"));
    const int image = muted ? 7 : 6;
    if (f.ImageList2.size() > image) n9->setIcon(f.ImageList2[image]);
}
}  // namespace

void TrackBar1Change(TForm1& f) {
    if (!f.TrackBar1) return;
    PlaybackState& s = pb(f);
    f.RadioVolume = f.TrackBar1->value() / 100.0f;
    SetRadioVolNum(f);
    DWORD time = 1;
    if (f.AutoMuted || f.UnmuteAtOnce) {
        time = static_cast<DWORD>(qMax(1, f.AutoMuted ? f.Settings.FadeOut : f.Settings.FadeIn));
        f.UnmuteAtOnce = 0;
    }
    BASS_ChannelSlideAttribute(f.StreamHandle.load(), BASS_ATTRIB_VOL, f.RadioVolume.load(), time);
    if (f.Muted == 1) {
        f.Muted = 0;
        f.AutoMuted = 0;
        setMuteItem(f, false);
        s.SavedVolume = 0.0f;
        if (f.Timer2) f.Timer2->stop();
        if (!imageShown(f)) showPicture(f);
    }
}

void SetRadioVolNum(TForm1& f) {
    const int v = radioVolumeNumber(f.RadioVolume.load());
    if (f.TrackBar1 && (v == 0 || v == 100)) f.TrackBar1->setValue(v);
    if (f.Label1) f.Label1->setText(QString::number(v));
    if (f.Label7) f.Label7->setText(QString::number(v));
}

void muteOn(TForm1& f) {
    PlaybackState& s = pb(f);
    if (!f.Muted) {
        s.SavedVolume = f.RadioVolume.load();
        if (f.TrackBar1) f.TrackBar1->setValue(0);
        f.Muted = 1;
        setMuteItem(f, true);
    } else {
        f.RadioVolume = s.SavedVolume;
        if (f.UnmuteAtOnce) {
            if (f.TrackBar1) f.TrackBar1->setValue(truncPercent(s.SavedVolume));
        } else {
            muteOff(f);
        }
        f.Muted = 0;
        setMuteItem(f, false);
        if (f.Timer2) f.Timer2->stop();
        f.AutoMuted = 0;
    }
}

void muteOff(TForm1& f) {
    PlaybackState& s = pb(f);
    s.FadeTarget = truncPercent(f.RadioVolume.load());
    s.FadeStep = fadeStep(s.SystemVolume);
    if (f.Timer3) f.Timer3->start();
}

void Timer3Timer(TForm1& f) {
    PlaybackState& s = pb(f);
    s.FadePosition += s.FadeStep;
    if (s.FadePosition <= s.FadeTarget) {
        if (f.TrackBar1) f.TrackBar1->setValue(s.FadePosition);
    } else {
        if (f.TrackBar1) f.TrackBar1->setValue(s.FadeTarget);
        if (f.Timer3) f.Timer3->stop();
        s.FadePosition = 0;
    }
}

void N9Click(TForm1& f) {
    if (f.Muted == 1)
        showPicture(f);
    else if (f.Timer2)
        f.Timer2->start();
    muteOn(f);
}

void Timer2Timer(TForm1& f) {
    if (!f.Image2) return;
    if (imageShown(f))
        f.Image2->setPixmap(QPixmap());
    else
        showPicture(f);
}

void Label1Click(TForm1& f) {
    f.RadioVolume = 1.0f;
    pb(f).FadePosition = f.TrackBar1 ? f.TrackBar1->value() : 0;
    muteOff(f);
}

void Label2Click(TForm1& f) {
    if (f.TrackBar2) f.TrackBar2->setValue(33);
}

void Timer1Timer(TForm1& f) {
    if (f.TrackBar2 && f.TrackBar2->underMouse()) return;
    GetSystemVolume(f);
}

void GetSystemVolume(TForm1& f) {
    const float level = BASS_GetVolume();
    if (level < 0.0f) return;  // unreadable this tick: leave the slider alone
    PlaybackState& s = pb(f);
    s.SystemVolume = curveFromSystemLevel(std::min(level, 1.0f));
    if (!f.TrackBar2) return;
    // The slider follows the computer's level; that is no request to change the level.
    s.FollowingSystemVolume = true;
    f.TrackBar2->setValue(positionFromCurve(s.SystemVolume));
    s.FollowingSystemVolume = false;
}

void TrackBar2Change(TForm1& f) {
    if (!f.TrackBar2) return;
    PlaybackState& s = pb(f);
    s.SystemVolume = systemLevelFromPosition(f.TrackBar2->value());
    SetSystemVolNum(f);
    // Only the user changes the computer's volume: a slider that merely shows the level
    // read from the system (snapped to its steps) never writes it back.
    if (!s.FollowingSystemVolume) SetSystemVolume(f);
}

void SetSystemVolNum(TForm1& f) {
    if (!f.TrackBar2) return;
    const int v = f.TrackBar2->value();
    if (v == 0 || v == 100) f.TrackBar2->setValue(v);
    if (f.Label2) f.Label2->setText(QString::number(v));
    if (f.Label8) f.Label8->setText(QString::number(v));
}

void SetSystemVolume(TForm1& f) {
    // The device level is only handed over while the output is open: the slider is
    // disabled before, and a position set while the window is built must not change the
    // computer's volume.
    if (f.OutputActive) BASS_SetVolume(pb(f).SystemVolume);
}

float TForm1::volumeToKeep(float stored) {
    // Until the volume handlers are connected the slider has not taken the setting over.
    if (!pb(*this).installed) return stored;
    PlaybackState& s = pb(*this);
    if (Muted) return s.SavedVolume;
    // A fade-in after an un-mute is on its way to the volume the user had.
    if (Timer3 && Timer3->isActive()) return s.FadeTarget / 100.0f;
    return RadioVolume.load();
}
