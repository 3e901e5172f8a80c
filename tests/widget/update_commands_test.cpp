// The update check as the window shows it, and the commands of "О программе", against update
// servers of the test's own on loopback.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "app/application.h"
#include "app_parts.h"
#include "mini_http_server.h"
#include "ui/hints.h"
#include "wait.h"

namespace {

testsupport::Script versionFile(const std::string& body, int delayMs = 0) {
    testsupport::Script s;
    if (delayMs > 0) s.pause(delayMs);
    s.steps.push_back(
        testsupport::Script::reply("HTTP/1.1 200 OK", {"Content-Type: text/plain"}, body)
            .steps.front());
    return s;
}

class UpdateCommands : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Application app{Application::Creation::FormOnly};
    QStringList opened;

    void SetUp() override {
        app.settingsContext.exeFolder = dir.path();
        app.settingsContext.documentsFolder = dir.path() + QStringLiteral("/Documents");
        app.openInBrowser = [this](const QString& url) { opened << url; };
        app.start();
    }
    QAction* download() { return app.window().actions().downloadUpdateAction; }
    QString plainCaption() const { return app.ProductName + " " + app.ProgramVersion; }
    QString serverOf(const testsupport::MiniHttpServer& s) {
        QString url = QString::fromStdString(s.url("/"));
        url.chop(1);
        return url;
    }
    bool waitForVersion(const QString& version) {
        return testsupport::spinUntil(
            [&] {
                QCoreApplication::processEvents();
                return app.serverVersion() == version;
            },
            10000);
    }
};

}  // namespace

// The checker numbers its checks 1, 2, ...: a check started without a server (at the start
// or on demand) would make the first real check the second, and a server would see it.
TEST_F(UpdateCommands, WithoutAnUpdateServerNothingIsAsked) {
    ASSERT_TRUE(app.updateServer.isEmpty());  // the default build
    testsupport::MiniHttpServer server;
    server.route("/wavedeck/ver.txt", versionFile("0.0.0.1"));
    std::vector<quint64> checks;
    QObject::connect(&app.updateChecker(), &update::UpdateChecker::finished,
                     [&](quint64 check, const QString&) { checks.push_back(check); });
    app.checkForUpdate();
    EXPECT_EQ(app.window().windowTitle(), plainCaption());
    EXPECT_FALSE(download()->isEnabled());

    app.updateServer = serverOf(server);
    app.checkForUpdate();
    ASSERT_TRUE(waitForVersion("0.0.0.1"));
    EXPECT_EQ(checks, std::vector<quint64>{1}) << "a check was started without a server";
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(UpdateCommands, ANewerVersionIsOfferedAndDownloadedInTheBrowser) {
    struct Case {
        std::string body;
        bool newer, offered;
        QString link;  // after the server's address
    };
    const std::vector<Case> cases = {
        {"999.0.0.1", true, true, "/wavedeck/Tembrola_Portable_999.0.0.1.zip"},
        {"0.0.0.1", false, false, ""},
        {"999.0.0.1\r\n", false, false, ""},
        {"<html><body>gateway</body></html>", false, true, "/wavedeck/Tembrola_Portable.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        testsupport::MiniHttpServer server;
        server.route("/wavedeck/ver.txt", versionFile(c.body));
        app.updateServer = serverOf(server);
        app.checkForUpdate();
        ASSERT_TRUE(waitForVersion(QString::fromStdString(c.body)));
        EXPECT_EQ(app.window().windowTitle(),
                  plainCaption() + (c.newer ? "/ new " + QString::fromStdString(c.body) : ""));
        EXPECT_EQ(download()->isEnabled(), c.offered);
        if (!c.offered) continue;
        opened.clear();
        download()->trigger();
        EXPECT_EQ(opened,
                  QStringList({app.updateServer + "/summ/#wavedeck", app.updateServer + c.link}));
        EXPECT_FALSE(QFile::exists(dir.path() + "/fixplay.tmp"));  // no station on
    }
}

// A check that ends after a later one has spoken changes nothing.
TEST_F(UpdateCommands, ALaterCheckIsNotOverruledByAnEarlierSlowerOne) {
    testsupport::MiniHttpServer slow, fast;
    slow.route("/wavedeck/ver.txt", versionFile("999.0.0.1", 1500));
    fast.route("/wavedeck/ver.txt", versionFile("0.0.0.1"));
    int finished = 0;
    QObject::connect(&app.updateChecker(), &update::UpdateChecker::finished,
                     [&](quint64, const QString&) { ++finished; });
    app.updateServer = serverOf(slow);
    app.checkForUpdate();
    app.updateServer = serverOf(fast);
    app.checkForUpdate();
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
            QCoreApplication::processEvents();
            return finished == 2;
        },
        10000));
    EXPECT_EQ(app.serverVersion(), "0.0.0.1");
    EXPECT_EQ(app.window().windowTitle(), plainCaption());
    EXPECT_FALSE(download()->isEnabled());
}

// Without a home site in the build the item offers nothing: no address in its hint, greyed,
// as the download command is without an update.
TEST_F(UpdateCommands, TheHomePageIsOfferedOnlyWithAHomeSiteAndAMissingManualOpensNothing) {
    QAction* home = app.window().actions().openHomePageAction;
    struct Case {
        const char* site;  // nullptr: as the default build has it
        bool enabled;
        const char *hint, *opens;
    };
    const Case cases[] = {
        {nullptr, false, "", nullptr},  // the default build has none
        {"https://home.example", true, "https://home.example/summ/#wavedeck",
         "https://home.example/summ/#wavedeck"},
        {"", false, "", nullptr},  // and back
    };
    ASSERT_TRUE(app.homeSite().isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site ? c.site : "(as built)");
        if (c.site) app.setHomeSite(QString::fromUtf8(c.site));
        EXPECT_EQ(home->isEnabled(), c.enabled);
        EXPECT_EQ(hints::hintOf(home), QString::fromUtf8(c.hint));
        opened.clear();
        home->trigger();
        EXPECT_EQ(opened, c.opens ? QStringList{QString::fromUtf8(c.opens)} : QStringList());
    }
    opened.clear();
    app.window().actions().openManualAction->trigger();  // no Help.mht beside the binary
    EXPECT_TRUE(opened.isEmpty());
}
