#pragma once
// The signals that ask a process to end (SIGTERM at shutdown or from `kill`, SIGHUP when
// the terminal or session goes away, SIGINT from Ctrl+C) reach the program through its
// event loop: the handler only writes a byte to a pipe, and the GUI thread, woken by that
// pipe, ends the run the normal way, so everything that is saved at the end is saved.
#include <QObject>
#include <functional>

class QSocketNotifier;

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; `onSignal` runs on the thread of this object's event loop,
    // once for each signal received.
    explicit QuitSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    // The handlers stay (a late signal is then only noted in the pipe, so a process that
    // is writing its files while it ends is never cut off half-way).
    ~QuitSignals() override;

private:
    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};
