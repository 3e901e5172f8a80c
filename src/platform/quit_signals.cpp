#include "platform/quit_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {

// Both ends of the socket pair; the write end is used by the signal handler only.
int pipeEnds[2] = {-1, -1};

extern "C" void noteSignal(int) {
    const int saved = errno;
    const char c = 1;
    (void)!::write(pipeEnds[1], &c, 1);  // a full buffer already holds a request
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    if (pipeEnds[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pipeEnds) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // However many signals came, they ask for one thing: the end.
        char buffer[64];
        bool received = false;
        while (::read(pipeEnds[0], buffer, sizeof buffer) > 0) received = true;
        if (received && onSignal_) onSignal_();
    });
    struct sigaction sa {};
    sa.sa_handler = noteSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
}

QuitSignals::~QuitSignals() {
    onSignal_ = nullptr;
}
