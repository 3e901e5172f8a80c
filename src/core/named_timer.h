#pragma once
// A timer kept as a member of the object it serves: named for tests and traces, a child of
// its owner, with its interval and precision.
#include <QTimer>

inline void setUpTimer(QTimer& timer, QObject* owner, const char* name, int interval,
                       Qt::TimerType type = Qt::CoarseTimer) {
    timer.setParent(owner);
    timer.setObjectName(QString::fromLatin1(name));
    timer.setInterval(interval);
    timer.setTimerType(type);
}
