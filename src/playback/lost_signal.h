#pragma once
// What happens when a playing station's signal is lost (its stream ended or stopped
// delivering). Without the restart option the station simply stops. With it the program
// restarts once and resumes the station; should that station still be unreachable, or the
// signal be lost again within a minute of such a restart, the program stays and tries the
// station again after growing pauses (2, 3, 5, 8, 15, then every 30 s), without an error box.
// So a server gone for good costs at most one restart a minute and, after the first minute,
// two connection attempts a minute.
#include <QObject>
#include <QTimer>
#include <QtGlobal>

class LostSignalRecovery : public QObject {
    Q_OBJECT
public:
    // The environment variable that tells a restarted copy when (ms since the epoch) its
    // predecessor restarted for a lost signal.
    static constexpr const char* kRestartStamp = "TEMBROLA_LOST_SIGNAL";

    // Reads (and removes from the environment) the stamp a restarting copy left.
    explicit LostSignalRecovery(QObject* parent = nullptr);

    enum class Action { StopStation, RestartProgram, TryAgainLater };
    // The signal is lost now (ms since the epoch); restartTicked: the restart option.
    // For RestartProgram the new copy is to be started with kRestartStamp set to nowMs.
    Action signalLost(bool restartTicked, qint64 nowMs);
    // A connection attempt failed: true when it is retried later (no error box).
    // restartTicked: the restart option; without it only the tries after a wake-up are made.
    bool connectionFailed(bool restartTicked = true);
    // The computer woke from sleep with the station on: its old connection is dead however
    // alive it looks, so the station is to be tried again now. While the network comes back
    // its failures are tried again after the usual pauses, kWakeTries times even without the
    // restart option.
    void wokeUp();
    static constexpr int kWakeTries = 5;
    // The station plays: the pauses start again from the shortest.
    void playing();
    // The user chose a station or stopped the radio: no more tries.
    void cancel();
    bool retrying() const { return retrying_; }

    // The pause before try number `attempt` (0 = the first after the loss).
    static int pauseMs(int attempt);
    static constexpr qint64 kRestartSpacingMs = 60000;

    QTimer retryPause;  // single shot: the next try is due

signals:
    void tryAgain();

private:
    void scheduleTry();
    qint64 lastRestartMs_ = 0;
    bool retrying_ = false;
    int attempt_ = 0;
    int wakeTriesLeft_ = 0;
};
