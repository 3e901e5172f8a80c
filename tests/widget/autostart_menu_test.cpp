// The "Автозагрузка" menu in the application: the autostart item writes and removes the
// entry of the running program, a portable copy has the item disabled and loses its entry,
// and the start-hidden and start-station items keep their settings in the file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "app/application.h"
#include "app_parts.h"
#include "platform/autostart.h"
#include "settings_template.h"
#include "test_files.h"

namespace {

class AutostartMenu : public ::testing::Test {
protected:
    QTemporaryDir dir, config;
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    std::unique_ptr<Application> app;

    void SetUp() override { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    void TearDown() override {
        app.reset();
        if (savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
    }
    void start(const std::map<QString, QString>& settings = {}) {
        QFile f(dir.path() + "/Settings.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testsupport::settingsFile(settings));
        f.close();
        app = std::make_unique<Application>(Application::Creation::FormOnly);
        app->settingsContext.exeFolder = dir.path();
        app->settingsContext.documentsFolder = dir.path() + "/Documents";
        app->settings.SystemSounds = 0;
        app->start();
    }
    QString entryPath() const {
        return platform::autostartEntryPath(
            platform::programTitle(QCoreApplication::applicationFilePath()));
    }
    QByteArray entry() const { return testsupport::readFile(entryPath()); }
    QByteArray settingsFile() const {
        return testsupport::readFile(app->dataFolder() + "Settings.ini");
    }
    QAction* item() const { return app->window().actions().toggleAutostartAction; }
};

TEST_F(AutostartMenu, SwitchingOnWritesTheEntryOfTheRunningProgramAndOffRemovesIt) {
    start();
    app->settings.Portable = 0;  // data in Documents: autostart is offered
    app->syncAutostart();
    ASSERT_TRUE(item()->isEnabled());
    EXPECT_EQ(item()->text(), "Включить");

    item()->trigger();
    EXPECT_EQ(app->settings.AutoRun, 1);
    EXPECT_EQ(item()->text(), "Выключить");
    EXPECT_TRUE(settingsFile().contains("AutoRun=1"));
    EXPECT_EQ(QDir(platform::autostartFolder()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(entry().contains(
        "\nExec=" +
        platform::desktopExecArgument(QCoreApplication::applicationFilePath()).toUtf8() + "\n"))
        << entry().toStdString();

    item()->trigger();
    EXPECT_EQ(app->settings.AutoRun, 0);
    EXPECT_EQ(item()->text(), "Включить");
    EXPECT_TRUE(settingsFile().contains("AutoRun=0"));
    EXPECT_FALSE(QFile::exists(entryPath()));
}

// Runs a command inside the event loop and records the boxes it shows, each answered with
// its default button.
QStringList boxesOf(QAction* command) {
    QStringList shown;
    QTimer answerer;
    answerer.setInterval(20);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->windowTitle() + QLatin1Char('|') + box->text();
            QAbstractButton* b = box->defaultButton();
            (b ? b : box->buttons().value(0))->click();
        }
    });
    answerer.start();
    QTimer::singleShot(0, command, [command] {
        command->trigger();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    QCoreApplication::processEvents();  // a quit request the command posted finds no loop
    return shown;
}

// An entry that cannot be written leaves autostart off, says so, and the exit does not ask
// about an entry that is not there.
TEST_F(AutostartMenu, AnEntryThatCannotBeWrittenLeavesAutostartOff) {
    const struct {
        const char* what;
        std::function<void(const QString& config, const QString& entry)> block;
    } cases[] = {
        {"the autostart folder is a file",
         [](const QString& config, const QString&) {
             ASSERT_TRUE(testsupport::writeFile(config + "/autostart", "x"));
         }},
        {"a folder stands in the entry's place",
         [](const QString&, const QString& entry) { ASSERT_TRUE(QDir().mkpath(entry)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir blocked;
        qputenv("XDG_CONFIG_HOME", blocked.path().toUtf8());
        c.block(blocked.path(), entryPath());
        start();
        app->settings.Portable = 0;
        app->syncAutostart();

        const QStringList onBoxes = boxesOf(item());
        ASSERT_EQ(onBoxes.size(), 1);
        EXPECT_TRUE(
            onBoxes[0].startsWith(" Ошибка автозагрузки!|Не удалось включить автозагрузку "
                                  "радио:\n" +
                                  entryPath() + "\n("))
            << onBoxes[0].toStdString();
        EXPECT_EQ(app->settings.AutoRun, 0);
        EXPECT_EQ(item()->text(), "Включить");
        EXPECT_FALSE(settingsFile().contains("AutoRun=1"));

        // The exit asks nothing.
        EXPECT_EQ(boxesOf(app->window().actions().quitOrStopAction), QStringList());
        app.reset();
    }
}

TEST_F(AutostartMenu, APortableStartRemovesTheEntryAndWritesAutoRunOff) {
    ASSERT_TRUE(platform::registerAutostart(
        platform::programTitle(QCoreApplication::applicationFilePath()),
        QCoreApplication::applicationFilePath(), "Tembrola", "tembrola"));
    start({{"AutoRun", "1"}});
    ASSERT_EQ(app->settings.Portable, 1);
    EXPECT_FALSE(item()->isEnabled());
    EXPECT_EQ(item()->text(), "Включить");
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_EQ(app->settings.AutoRun, 0);
    app.reset();  // the end of the run writes the settings
    QFile f(dir.path() + "/Settings.ini");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("AutoRun=0"));
}

TEST_F(AutostartMenu, StartHiddenAndStartStationItemsKeepTheirSettings) {
    start();
    QAction* hidden = app->window().actions().startHiddenAction;
    QAction* station = app->window().actions().playAtStartupAction;
    struct Step {
        QAction* action;
        const char* caption;
        const char* line;
    };
    for (const Step& s : {Step{hidden, "Развернуть", "HideStart=1"},
                          {hidden, "Свернуть", "HideStart=0"},
                          {station, "Станция вкл.", "AutoRunStation=1"},
                          {station, "Станция выкл.", "AutoRunStation=0"}}) {
        s.action->trigger();
        EXPECT_EQ(s.action->text(), QString::fromUtf8(s.caption));
        EXPECT_TRUE(settingsFile().contains(s.line)) << s.line;
    }
    EXPECT_FALSE(QFile::exists(entryPath())) << "only the autostart item writes the entry";
}

}  // namespace
