#include "test_bus.h"

namespace testsupport {

TestBus::TestBus() {
    daemon_.setProgram("timeout");
    daemon_.setArguments({"120", "dbus-daemon", "--session", "--nofork", "--print-address"});
    daemon_.start();
    if (daemon_.waitForReadyRead(10000)) address = QString::fromUtf8(daemon_.readLine()).trimmed();
}

TestBus::~TestBus() {
    // SIGTERM reaches the bus through `timeout`, which passes it on; a SIGKILL would end
    // `timeout` alone and leave the bus running.
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
}

}  // namespace testsupport
