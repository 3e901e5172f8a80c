/*
 * Polls until pred holds: between checks it spends at most pollMs either handling Qt events or
 * sleeping. At the deadline it checks pred once more, so a change in the last moment still counts.
 */
#include "wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <thread>

namespace testsupport {

bool spinUntil(const std::function<bool()>& pred, int timeoutMs, int pollMs) {
    const Stopwatch t;
    // Qt events are handled only on the thread that owns the application object; any other thread
    // just sleeps.
    const bool qt = QCoreApplication::instance() != nullptr &&
                    QThread::currentThread() == QCoreApplication::instance()->thread();
    while (!pred()) {
        const long long left = timeoutMs - t.ms();
        if (left <= 0) return pred();
        // With timeoutMs 50 and pollMs 20 the steps are 20, 20 and 10, so the wait never runs past
        // the deadline.
        const int step = int(std::min<long long>(pollMs, left));
        if (qt) {
            // processEvents returns at once when nothing is pending: also wait out the step.
            const Stopwatch s;
            QCoreApplication::processEvents(QEventLoop::AllEvents, step);
            if (s.ms() < step)
                std::this_thread::sleep_for(std::chrono::milliseconds(step - s.ms()));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(step));
        }
    }
    return true;
}

}  // namespace testsupport
