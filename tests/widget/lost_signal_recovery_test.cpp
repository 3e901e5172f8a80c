// What a lost signal leads to: the station stops, the program restarts, or the station is
// tried again later; and how often a server gone for good is tried.
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <vector>

#include "playback/lost_signal.h"

namespace {

constexpr qint64 kNow = 1'800'000'000'000;

// A copy started by a restart for a lost signal `ago` ms before kNow (-1: a normal start).
struct Stamp {
    explicit Stamp(qint64 ago) {
        if (ago >= 0)
            qputenv(LostSignalRecovery::kRestartStamp, QByteArray::number(kNow - ago));
        else
            qunsetenv(LostSignalRecovery::kRestartStamp);
    }
    ~Stamp() { qunsetenv(LostSignalRecovery::kRestartStamp); }
};
struct Copy {
    explicit Copy(qint64 ago) : stamp(ago) {}
    Stamp stamp;
    LostSignalRecovery recovery;  // built after the environment is set
};

TEST(LostSignalRecovery, TheOptionAndTheLastRestartDecide) {
    using A = LostSignalRecovery::Action;
    struct Case {
        bool ticked;
        qint64 restartedAgo;
        A expected;
    } const cases[] = {
        {false, -1, A::StopStation},        {false, 5000, A::StopStation},
        {true, -1, A::RestartProgram},      {true, 5000, A::TryAgainLater},
        {true, 59000, A::TryAgainLater},    {true, 60000, A::RestartProgram},
        {true, 3600000, A::RestartProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ticked) + " " + std::to_string(c.restartedAgo));
        Copy copy(c.restartedAgo);
        EXPECT_EQ(copy.recovery.signalLost(c.ticked, kNow), c.expected);
    }
}

TEST(LostSignalRecovery, ARestartedCopyRetriesItsStationUntilItPlaysOrTheUserChooses) {
    Copy restarted(1000);
    EXPECT_FALSE(qEnvironmentVariableIsSet(LostSignalRecovery::kRestartStamp))
        << "the stamp would reach the next copy of any restart";
    EXPECT_TRUE(restarted.recovery.connectionFailed());
    EXPECT_TRUE(restarted.recovery.retryPause.isActive());
    restarted.recovery.playing();
    EXPECT_FALSE(restarted.recovery.connectionFailed()) << "a playing station's failure is shown";

    Copy again(1000);
    again.recovery.cancel();
    EXPECT_FALSE(again.recovery.connectionFailed());
    EXPECT_FALSE(again.recovery.retryPause.isActive());

    Copy normal(-1);
    EXPECT_FALSE(normal.recovery.connectionFailed());
}

// Woken from sleep, the station is tried at once; while the network comes back its failures
// are tried again after the pauses, a few times without the restart option and for as long
// as a lost station with it. A station that plays ends the tries.
TEST(LostSignalRecovery, AfterAWakeUpFailuresAreTriedAgainWhileTheNetworkComesBack) {
    Copy unticked(-1);
    unticked.recovery.wokeUp();
    EXPECT_FALSE(unticked.recovery.retryPause.isActive()) << "the first try waits for nothing";
    for (int i = 0; i < LostSignalRecovery::kWakeTries; ++i)
        EXPECT_TRUE(unticked.recovery.connectionFailed(false)) << "failure " << i;
    EXPECT_FALSE(unticked.recovery.connectionFailed(false)) << "the network stays away: shown";
    EXPECT_FALSE(unticked.recovery.retrying());

    Copy ticked(-1);
    ticked.recovery.wokeUp();
    for (int i = 0; i < 3 * LostSignalRecovery::kWakeTries; ++i)
        EXPECT_TRUE(ticked.recovery.connectionFailed(true)) << "failure " << i;

    Copy played(-1);
    played.recovery.wokeUp();
    played.recovery.playing();
    EXPECT_FALSE(played.recovery.connectionFailed(false)) << "a playing station's failure is shown";
}

// A server gone for good: one restart, then tries after the pauses. Counted over an hour in
// every minute-long window: never more than six tries, and at most two once the first
// minute is over, but never none: a server back after an hour is found within a minute.
TEST(LostSignalRecovery, AServerGoneForGoodIsTriedAFewTimesAMinute) {
    std::vector<qint64> tries;
    qint64 t = 0;
    for (int attempt = 0; t < 3600000; ++attempt)
        tries.push_back(t += LostSignalRecovery::pauseMs(attempt));
    for (qint64 from = 0; from < 3600000; from += 1000) {
        const auto inWindow = std::count_if(
            tries.begin(), tries.end(), [&](qint64 x) { return x >= from && x < from + 60000; });
        EXPECT_LE(inWindow, from < 60000 ? 6 : 2) << "window from " << from << " ms";
        EXPECT_GE(inWindow, 1) << "window from " << from << " ms";
    }
    EXPECT_LE(LostSignalRecovery::pauseMs(0), 5000) << "a short outage must end quickly";
    EXPECT_GE(LostSignalRecovery::pauseMs(0), 1000) << "the server is not hammered";
}

}  // namespace
