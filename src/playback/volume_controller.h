#pragma once
// The radio volume (the stream's own volume), the computer volume (the output's master
// level), the mute with its blinking button, the advertisement auto-mute's flags and the
// stepwise fade-in. It knows no window: the sliders' moves come in as calls, and what the
// window should show goes out as signals. GUI thread only.
#include <QObject>
#include <QTimer>
#include <functional>

#include "core/settings.h"

class Player;

class VolumeController : public QObject {
    Q_OBJECT
public:
    VolumeController(Player& player, const Settings& settings, QObject* parent = nullptr);

    // ---- From the controls ----------------------------------------------------------------
    // The sliders' positions changed (the user, the settings, or this controller's own
    // requests below).
    void onRadioSliderMoved(int position);
    void onSystemSliderMoved(int position);
    // The radio slider was set while nothing listened: take its position over.
    void takeRadioSliderPosition(int position);
    void switchMuteState();       // the mute button's press
    void onMuteButtonReleased();  // the blink runs while muted
    void toggleMute();            // the mute command and the global key
    void raiseRadioToFull();      // the radio volume number: a fade up to 100
    void setComputerToThird();    // the computer volume number: 33

    // ---- State ------------------------------------------------------------------------
    float radioVolume() const { return radioVolume_; }
    bool muted() const { return muted_; }
    bool autoMuted() const { return autoMuted_; }
    void setAutoMuted(bool on) { autoMuted_ = on; }
    void setUnmuteAtOnce(bool on) { unmuteAtOnce_ = on; }
    float savedVolume() const { return savedVolume_; }  // the volume before the mute
    float systemVolume() const { return systemVolume_; }
    int fadeStepSize() const { return fadeStepSize_; }
    // The radio volume the settings file keeps: the one playing now (while muted, the one
    // from before the mute; during a fade-in, the one it goes to). `stored` until the
    // controls are connected.
    float volumeToKeep(float stored) const;
    void setControlsConnected(bool on) { controlsConnected_ = on; }

    // The radio volume number and its slider as the volume now is.
    void showRadioVolume();
    // ---- The computer volume follows the system while the output is open ---------------
    void startSystemVolumePoll() { systemVolumePoll.start(); }
    void stopSystemVolumePoll() { systemVolumePoll.stop(); }
    // While it answers true the poll leaves the slider alone (the user holds it).
    void setSystemSliderHeld(std::function<bool()> held) { systemSliderHeld_ = std::move(held); }
    void readSystemVolume();

    // Timers, named by what they repeat.
    QTimer systemVolumePoll;  // 50 ms: the computer's level
    QTimer muteBlink;         // 500 ms: the mute button blinks while muted
    QTimer fadeStep;          // 25 ms: one step of the fade-in

signals:
    void radioSliderPositionRequested(int position);
    void systemSliderPositionRequested(int position);
    void radioVolumeShown(int percent);   // the number beside the radio slider
    void systemVolumeShown(int percent);  // the number beside the computer slider
    void muteChanged(bool muted);         // the mute command's caption and picture
    void muteBlinkToggled();              // the mute button's picture on / off
    // The mute button's normal picture again (onlyIfHidden: only when blinked away).
    void mutePictureRestored(bool onlyIfHidden);

private:
    void startStepwiseFadeIn();
    void onFadeStep();
    void setRadioVolume(float v);

    Player& player_;
    float radioVolume_ = 0.2f;
    int radioSliderPosition_ = 0;
    bool muted_ = false, autoMuted_ = false, unmuteAtOnce_ = false;
    float savedVolume_ = 0.0f;   // radioVolume at the moment of muting
    float systemVolume_ = 1.0f;  // computer volume (see the poll for which scale it holds)
    int fadeTarget_ = 0, fadeStepSize_ = 0, fadePosition_ = 0;
    bool followingSystemVolume_ = false;  // the poll is moving the computer-volume slider
    bool controlsConnected_ = false;
    const Settings& settings_;  // the fade lengths of the auto-mute (FadeOut, FadeIn)
    std::function<bool()> systemSliderHeld_;
};
