// A playing station whose signal is lost: without the restart option it stops; with it the
// program restarts (at most once a minute) and the station is tried again after growing
// pauses while it stays away (playback/lost_signal.h). After the computer slept, a station
// that was on connects again at once.
#include <QDateTime>

#include "app/application.h"
#include "platform/sleep_watcher.h"
#include "playback/display_trace.h"
#include "ui/tray.h"

void Application::wireLostSignal() {
    connect(&player_, &Player::signalLost, this, &Application::onSignalLost);
    // After the window's own handling: a station that plays ends the tries.
    connect(&player_, &Player::connectionFinished, this, [this] {
        if (!isIdle()) lostSignal_.playing();
    });
    connect(&lostSignal_, &LostSignalRecovery::tryAgain, this, &Application::tryLostStationAgain);
    sleepWatcher_ = new platform::SleepWatcher(this);
    connect(sleepWatcher_, &platform::SleepWatcher::wokeUp, this,
            &Application::reconnectAfterSleep);
}

void Application::reconnectAfterSleep() {
    // Playing, or waiting for the next try of a lost station. A connection attempt that is
    // under way ends by itself within the network's time limits.
    const bool stationOn = !isIdle() || lostSignal_.retrying();
    if (!stationOn || player_.isConnecting() || !StationPresets::isButton(player_.station()))
        return;
    traceDisplay("WokeUp", QString::number(player_.station()));
    lostSignal_.wokeUp();
    tryLostStationAgain();
}

void Application::onSignalLost() {
    const int active = player_.station();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    switch (lostSignal_.signalLost(restartOnSignalLoss(), now)) {
        case LostSignalRecovery::Action::RestartProgram:
            traceDisplay("LostSignal", QStringLiteral("restart"));
            // The new copy inherits the moment; this one keeps a clean environment.
            qputenv(LostSignalRecovery::kRestartStamp, QByteArray::number(now));
            restartProgram();
            qunsetenv(LostSignalRecovery::kRestartStamp);
            return;
        case LostSignalRecovery::Action::TryAgainLater:
            traceDisplay("LostSignal", QStringLiteral("retry"));
            player_.stopStream();
            showIdleDisplay();
            return;
        case LostSignalRecovery::Action::StopStation:
            break;
    }
    // The station has ended: the idle display, its button released, the output let go.
    traceDisplay("LostSignal", QStringLiteral("stop"));
    player_.stopStream();
    player_.clearStatusLine();
    showIdleDisplay();
    switchToExitCommand();
    tray_->stopAnimation();
    player_.scheduleOutputRelease();
    window_->showStationNormal(active);
    window_->setStationButtonDown(active, false);
    traceDisplay("Released", QString::number(active));
}

bool Application::retryFailedConnection() {
    if (!lostSignal_.connectionFailed(restartOnSignalLoss())) return false;
    // The station stays chosen and the output open; the next try comes by itself.
    traceDisplay("Retry", QString::number(player_.station()));
    player_.clearStatusLine();
    showIdleDisplay();
    tray_->stopAnimation();
    player_.setConnecting(false);
    return true;
}

void Application::tryLostStationAgain() {
    if (player_.isConnecting() || !StationPresets::isButton(player_.station())) return;
    player_.setConnecting(true);
    traceDisplay("Station", QString::number(player_.station()));
    playStartStation();
}
