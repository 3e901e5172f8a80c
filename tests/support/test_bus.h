#pragma once
// A private D-Bus message bus for a test, and a stand-in for systemd-logind's manager that
// records the power-off calls it gets: a test never reaches the real system bus.
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

namespace testsupport {

class Login1StandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QList<bool> calls;  // the "interactive" argument of each PowerOff call
public slots:
    void PowerOff(bool interactive) { calls << interactive; }
};

// Started by the constructor (bounded in time), ended with the object; address is empty
// when it did not start.
class TestBus {
public:
    TestBus();
    ~TestBus();
    TestBus(const TestBus&) = delete;
    TestBus& operator=(const TestBus&) = delete;
    QString address;

private:
    QProcess daemon_;
};

}  // namespace testsupport
