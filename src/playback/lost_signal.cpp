/*
 * Decides whether a lost signal stops the station, restarts the program or schedules a retry,
 * based on the restart option and the time of the last restart. The retries are timed by a
 * single-shot timer that emits tryAgain. The constructor picks up a restart stamp left by a
 * predecessor; signalLost and connectionFailed advance the pause sequence, and playing and cancel
 * reset it.
 */
#include "playback/lost_signal.h"

#include <QByteArray>
#include <iterator>

#include "core/named_timer.h"

LostSignalRecovery::LostSignalRecovery(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("lostSignalRecovery"));
    setUpTimer(retryPause, this, "lostSignalRetry", pauseMs(0));
    retryPause.setSingleShot(true);
    connect(&retryPause, &QTimer::timeout, this, [this] {
        if (retrying_) emit tryAgain();
    });
    bool ok = false;
    const qint64 stamp = qgetenv(kRestartStamp).toLongLong(&ok);
    qunsetenv(kRestartStamp);  // a later restart of another kind must not pass it on
    if (ok && stamp > 0) {
        // The resumed station may still be away: its failure is tried again, not shown.
        lastRestartMs_ = stamp;
        retrying_ = true;
    }
}

int LostSignalRecovery::pauseMs(int attempt) {
    static constexpr int kPauses[] = {2000, 3000, 5000, 8000, 15000, 30000};
    constexpr int last = static_cast<int>(std::size(kPauses)) - 1;
    // Attempts past the end of the table keep the last pause: attempt 9 clamps to index 5, giving
    // 30 s.
    return kPauses[qBound(0, attempt, last)];
}

LostSignalRecovery::Action LostSignalRecovery::signalLost(bool restartTicked, qint64 nowMs) {
    if (!restartTicked) {
        cancel();
        return Action::StopStation;
    }
    // With no earlier restart, or one at least a minute ago, the program restarts: a loss at
    // 100000 after a restart at 30000 is 70000 ms later, so it restarts.
    if (lastRestartMs_ == 0 || nowMs - lastRestartMs_ >= kRestartSpacingMs)
        return Action::RestartProgram;
    retrying_ = true;
    scheduleTry();
    return Action::TryAgainLater;
}

bool LostSignalRecovery::connectionFailed(bool restartTicked) {
    if (!retrying_) return false;
    if (!restartTicked) {
        if (wakeTriesLeft_ == 0) {
            cancel();
            return false;
        }
        --wakeTriesLeft_;
    }
    scheduleTry();
    return true;
}

void LostSignalRecovery::wokeUp() {
    retryPause.stop();
    retrying_ = true;
    attempt_ = 0;
    wakeTriesLeft_ = kWakeTries;
}

void LostSignalRecovery::playing() {
    retrying_ = false;
    attempt_ = 0;
    wakeTriesLeft_ = 0;
    retryPause.stop();
}

void LostSignalRecovery::cancel() {
    playing();
}

void LostSignalRecovery::scheduleTry() {
    retryPause.start(pauseMs(attempt_));
    ++attempt_;
}
