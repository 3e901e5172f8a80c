#include "playback/volume_controller.h"

#include <cmath>

#include "audio/bass.h"
#include "core/named_timer.h"
#include "playback/player.h"
#include "playback/volume_curves.h"

namespace {
// Percent of a 0..1 volume, truncated; the small allowance keeps 0.29f from giving 28.
int truncPercent(float v) {
    return static_cast<int>(std::trunc(static_cast<double>(v) * 100.0 + 1e-4));
}
}  // namespace

VolumeController::VolumeController(Player& player, const Settings& settings, QObject* parent)
    : QObject(parent), player_(player), settings_(settings) {
    setObjectName(QStringLiteral("volumeController"));
    setUpTimer(systemVolumePoll, this, "systemVolumePoll", 50);
    setUpTimer(muteBlink, this, "muteBlink", 500);
    setUpTimer(fadeStep, this, "fadeStep", 25);
    connect(&systemVolumePoll, &QTimer::timeout, this, [this] {
        if (systemSliderHeld_ && systemSliderHeld_()) return;
        readSystemVolume();
    });
    connect(&muteBlink, &QTimer::timeout, this, &VolumeController::muteBlinkToggled);
    connect(&fadeStep, &QTimer::timeout, this, &VolumeController::onFadeStep);
    player_.setVolume(radioVolume_);
}

void VolumeController::setRadioVolume(float v) {
    radioVolume_ = v;
    player_.setVolume(v);
}

// ---- Radio volume ------------------------------------------------------------------------

void VolumeController::takeRadioSliderPosition(int position) {
    radioSliderPosition_ = position;
    setRadioVolume(position / 100.0f);
}

void VolumeController::onRadioSliderMoved(int position) {
    radioSliderPosition_ = position;
    setRadioVolume(position / 100.0f);
    showRadioVolume();
    unsigned time = 1;
    if (autoMuted_ || unmuteAtOnce_) {
        time = static_cast<unsigned>(qMax(1, autoMuted_ ? settings_.FadeOut : settings_.FadeIn));
        unmuteAtOnce_ = false;
    }
    player_.slideVolume(time);
    if (muted_) {
        muted_ = false;
        autoMuted_ = false;
        emit muteChanged(false);
        savedVolume_ = 0.0f;
        muteBlink.stop();
        emit mutePictureRestored(true);
    }
}

void VolumeController::showRadioVolume() {
    const int v = radioVolumeNumber(radioVolume_);
    if (v == 0 || v == 100) emit radioSliderPositionRequested(v);
    emit radioVolumeShown(v);
}

// ---- Mute and fade-in ----------------------------------------------------------------------

void VolumeController::switchMuteState() {
    if (!muted_) {
        savedVolume_ = radioVolume_;
        emit radioSliderPositionRequested(0);
        muted_ = true;
        emit muteChanged(true);
    } else {
        setRadioVolume(savedVolume_);
        if (unmuteAtOnce_)
            emit radioSliderPositionRequested(truncPercent(savedVolume_));
        else
            startStepwiseFadeIn();
        muted_ = false;
        emit muteChanged(false);
        muteBlink.stop();
        autoMuted_ = false;
    }
}

void VolumeController::onMuteButtonReleased() {
    if (muted_)
        muteBlink.start();
    else
        muteBlink.stop();
}

void VolumeController::toggleMute() {
    if (muted_)
        emit mutePictureRestored(false);
    else
        muteBlink.start();
    switchMuteState();
}

void VolumeController::startStepwiseFadeIn() {
    fadeTarget_ = truncPercent(radioVolume_);
    fadeStepSize_ = ::fadeStep(systemVolume_);
    fadeStep.start();
}

void VolumeController::onFadeStep() {
    fadePosition_ += fadeStepSize_;
    if (fadePosition_ <= fadeTarget_) {
        emit radioSliderPositionRequested(fadePosition_);
    } else {
        emit radioSliderPositionRequested(fadeTarget_);
        fadeStep.stop();
        fadePosition_ = 0;
    }
}

void VolumeController::raiseRadioToFull() {
    setRadioVolume(1.0f);
    fadePosition_ = radioSliderPosition_;
    startStepwiseFadeIn();
}

float VolumeController::volumeToKeep(float stored) const {
    // Until the volume handlers are connected the slider has not taken the setting over.
    if (!controlsConnected_) return stored;
    if (muted_) return savedVolume_;
    // A fade-in after an un-mute is on its way to the volume the user had.
    if (fadeStep.isActive()) return fadeTarget_ / 100.0f;
    return radioVolume_;
}

// ---- Computer volume -------------------------------------------------------------------------

void VolumeController::setComputerToThird() {
    emit systemSliderPositionRequested(33);
}

void VolumeController::readSystemVolume() {
    const float level = BASS_GetVolume();
    if (level < 0.0f) return;  // unreadable this tick: leave the slider alone
    systemVolume_ = curveFromSystemLevel(level);
    // The slider follows the computer's level; that is no request to change the level.
    followingSystemVolume_ = true;
    emit systemSliderPositionRequested(positionFromCurve(systemVolume_));
    followingSystemVolume_ = false;
}

void VolumeController::onSystemSliderMoved(int position) {
    systemVolume_ = systemLevelFromPosition(position);
    emit systemVolumeShown(position);
    // Only the user changes the computer's volume: a slider that merely shows the level
    // read from the system (snapped to its steps) never writes it back. The device level
    // is only handed over while the output is open.
    if (!followingSystemVolume_ && player_.outputActive()) BASS_SetVolume(systemVolume_);
}
