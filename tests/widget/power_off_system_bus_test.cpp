// The application's power-off at the end of the sleep timer goes to the system bus, here a
// bus of the test's own with a stand-in logind (DBUS_SYSTEM_BUS_ADDRESS is set before anything
// of this process connects to a system bus; this program holds no other test for that reason).
#include <gtest/gtest.h>

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include "app/application.h"
#include "app_parts.h"
#include "test_bus.h"
#include "wait.h"

TEST(PowerOffSystemBus, TheTimerRunningOutWithPowerOffChosenCallsLogindOnce) {
    testsupport::TestBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no test bus";
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address.toUtf8());
    QDBusConnection service = QDBusConnection::connectToBus(bus.address, "login1");
    testsupport::Login1StandIn login1;
    ASSERT_TRUE(service.registerObject("/org/freedesktop/login1", &login1,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.login1"));
    // Nothing may reach a real bus: the system bus must be the test's, with the stand-in on it.
    ASSERT_TRUE(
        QDBusConnection::systemBus().interface()->isServiceRegistered("org.freedesktop.login1"));

    QTemporaryDir dir;
    Application app{Application::Creation::FormOnly};
    app.settingsContext.exeFolder = dir.path();
    app.settingsContext.documentsFolder = dir.path() + "/Documents";
    app.start();
    qint64 now = 0;
    app.sleepTimer().setClock([&] { return now; });
    part<QToolButton>(app, "sleepTimerButton")->click();
    app.window().actions().powerOffAtTimerEndAction->trigger();
    now += 61000;
    app.sleepTimer().tick();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !login1.calls.isEmpty(); }, 5000));
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(login1.calls, QList<bool>{true}) << "one interactive call";
}
