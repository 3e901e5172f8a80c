// The main window's lifecycle: creation sequence, close requests, the exit and stop
// command, the restart marker test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <vector>

#include "app/application.h"
#include "app_parts.h"
#include "platform/open_file.h"
#include "playback/status_text.h"
#include "settings_template.h"
#include "ui/display_texts.h"
#include "ui/hints.h"
#include "ui/tray.h"
#include "version.h"
#include "wait.h"

namespace {

// The play-time group's caption before anything played: 36 blanks, "[", 9 blanks, "]", 3
// blanks, "Play Time ", the zero time and 2 blanks.
const QString kPlayTimeZeroCaption =
    QString(36, ' ') + '[' + QString(9, ' ') + "]   Play Time " + "0:00:00.0" + "  ";

// A window whose data folders are a fresh temporary folder, on a desktop with a tray (the
// offscreen platform has none of its own) unless a test says otherwise.
class FormLifecycle : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    void prepare(Application& form) {
        form.settingsContext.exeFolder = dir.path();
        form.settingsContext.documentsFolder = dir.path() + QStringLiteral("/Documents");
        withTray(form);
    }
    static void withTray(Application& form) {
        form.tray().setTrayLookup([] { return true; });
    }
    QByteArray settingsFile() const {
        QFile f(folder() + QStringLiteral("Settings.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeSettingsFile(const QByteArray& content) {
        QFile f(folder() + QStringLiteral("Settings.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
};

TEST_F(FormLifecycle, CreationSetsIdentityTextsPicturesAndStartState) {
    Application form{Application::Creation::FormOnly};
    prepare(form);
    form.start();
    EXPECT_TRUE(form.creationDone());
    EXPECT_TRUE(form.window().windowTitle().startsWith(QStringLiteral("Tembrola ")));
    EXPECT_EQ(form.window().windowTitle(), QStringLiteral("Tembrola ") + form.ProgramVersion);
    EXPECT_EQ(form.tray().icon()->toolTip(), QStringLiteral("Tembrola"));
    EXPECT_EQ(form.settings.MyString.size(), 19);
    EXPECT_TRUE(form.settings.MyString.startsWith(QStringLiteral("Tembrola ") +
                                                  form.ProgramVersion.left(8)));
    // Version 1.0 of a copy whose data folder is its own (portable): "TEMBRO-010 ...".
    EXPECT_EQ(form.settings.Portable, 1);
    EXPECT_EQ(form.mainHint, QStringLiteral("TEMBRO-0%1%2 Stereo Internet Portable SOUND")
                                 .arg(TEMBROLA_VERSION_MAJOR)
                                 .arg(TEMBROLA_VERSION_MINOR));
    EXPECT_EQ(hints::hintOf(&form.window()), form.mainHint);
    EXPECT_EQ(part<QGroupBox>(form, "spectrumViewGroup")->title(), kPlayTimeZeroCaption);
    EXPECT_EQ(part<QLabel>(form, "titleViewSleepTime")->text(),
              QStringLiteral("Sleep Timer 0:00:00"));
    EXPECT_EQ(part<QLabel>(form, "spectrumViewSleepTime")->text(),
              QStringLiteral("Sleep Timer 0:00:00"));
    EXPECT_EQ(part<QSlider>(form, "radioVolumeSlider")->maximum(), 100);
    EXPECT_EQ(part<QSlider>(form, "systemVolumeSlider")->maximum(), 100);
    EXPECT_EQ(form.player().titleEncodingName(), QStringLiteral("UTF-8"));
    EXPECT_EQ(form.wheelStep, 1);
    EXPECT_FALSE(form.window().actions().quitOrStopAction->icon().isNull());
    EXPECT_FALSE(part<QToolButton>(form, "sleepTimerButton")->icon().isNull());
    EXPECT_FALSE(part<QPushButton>(form, "favouriteButton")->icon().isNull());
    EXPECT_EQ(part<QLabel>(form, "muteButton")->pixmap().toImage(),
              form.window().pictures().muteNormalPicture.toImage());
    EXPECT_TRUE(form.window().isVisible());
    EXPECT_EQ(form.windowShown(), 1);
    for (QTimer* t : {&form.volume().systemVolumePoll, part<QTimer>(form, "spectrumFrame"),
                      &form.player().outputReleaseDelay, &form.player().bitrateCheck})
        EXPECT_FALSE(t->isActive());
}

// The start-up sets the sliders from the file before their handlers are connected; the
// volume controller, the player and the buffer hint then take those positions over.
TEST_F(FormLifecycle, StartUpTakesTheSliderPositionsOfTheFileOver) {
    writeSettingsFile(
        testsupport::settingsFile({{"Volume", QStringLiteral("0.37")}, {"PreLoading", "30"}}));
    Application form{Application::Creation::FormOnly};
    prepare(form);
    form.start();
    EXPECT_EQ(part<QSlider>(form, "radioVolumeSlider")->value(), 37);
    EXPECT_FLOAT_EQ(form.volume().radioVolume(), 0.37f);
    EXPECT_FLOAT_EQ(form.player().volume(), 0.37f);
    EXPECT_EQ(part<QLabel>(form, "radioVolumeNumber")->text(), QStringLiteral("37"));
    EXPECT_EQ(part<QSlider>(form, "bufferSlider")->value(), -30);
    EXPECT_EQ(form.settings.PreLoading, 30);
    EXPECT_EQ(form.player().preBufferShare(), 30);
    EXPECT_EQ(hints::hintOf(part<QSlider>(form, "bufferSlider")), bufferHintText(30, false));
    // From now on a move of the slider is the user's.
    part<QSlider>(form, "radioVolumeSlider")->setValue(50);
    EXPECT_FLOAT_EQ(form.player().volume(), 0.5f);
}

TEST_F(FormLifecycle, FirstStartWritesThirtyLinesAndCentresTheWindow) {
    {
        Application form{Application::Creation::FormOnly};
        prepare(form);
        form.start();
        EXPECT_EQ(form.dataFolder(), folder());
        EXPECT_EQ(settingsFile().count("\r\n"), 30);
        EXPECT_GE(form.window().pos().x(),
                  0);  // no longer at the design position outside the screen
        EXPECT_EQ(form.window().height(), 267);  // the full view
    }
    EXPECT_EQ(settingsFile().count("\r\n"), 30);  // written again on destruction
}

TEST_F(FormLifecycle, StartHiddenLeavesTheWindowInTheTrayUnlessARestartMarkerExists) {
    {
        Application first{Application::Creation::FormOnly};
        prepare(first);
        first.start();
    }
    QByteArray content = settingsFile();
    ASSERT_TRUE(content.contains("HideStart=0"));
    writeSettingsFile(content.replace("HideStart=0", "HideStart=1"));

    for (bool marker : {false, true}) {
        SCOPED_TRACE(marker);
        if (marker) {
            QFile f(folder() + QStringLiteral("fixplay.tmp"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // A marker that names no station button: the window shows all the same, and no
            // station starts (widget tests run without a sound server).
            f.write("99\r\n");
        }
        Application form{Application::Creation::FormOnly};
        prepare(form);
        form.start();
        EXPECT_EQ(form.settings.HideStart, 1);  // kept for the next start either way
        EXPECT_EQ(form.window().actions().startHiddenAction->text(), QStringLiteral("Развернуть"));
        EXPECT_EQ(form.window().isVisible(), marker);
        EXPECT_EQ(form.windowShown(), marker ? 1 : 0);
        EXPECT_EQ(form.window().actions().hideOrShowAction->text(),
                  marker ? QStringLiteral("Скрыть") : QStringLiteral("Развернуть"));
    }
    QFile::remove(folder() + QStringLiteral("fixplay.tmp"));
}

TEST_F(FormLifecycle, SettingsErrorIsShownAndSkipsTheRemainingSteps) {
    // Settings.ini is a folder: it can be neither created nor opened.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Settings.ini")));
    Application form{Application::Creation::FormOnly};
    prepare(form);
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            box->done(0);
        }
    });
    poll.start(20);
    form.start();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(form.creationDone());
    EXPECT_TRUE(form.mainHint.isEmpty());    // the start-up never reached the hint line
    EXPECT_TRUE(form.window().isVisible());  // the window was already shown when the error came
}

TEST_F(FormLifecycle, CloseRequestsHideIntoTheTrayAndBringTheWindowBack) {
    Application form{Application::Creation::FormOnly};
    withTray(form);
    form.window().show();
    EXPECT_FALSE(form.window().close());  // refused
    EXPECT_TRUE(form.window().isHidden());
    EXPECT_EQ(form.windowShown(), 0);
    EXPECT_EQ(form.window().actions().hideOrShowAction->text(), QStringLiteral("Развернуть"));
    EXPECT_EQ(form.window().actions().hideOrShowAction->icon().pixmap(16).toImage(),
              form.window().pictures().menuIcons[5].pixmap(16).toImage());

    form.window().actions().hideOrShowAction->trigger();  // "Развернуть" of the tray menu
    EXPECT_TRUE(form.window().isVisible());
    EXPECT_EQ(form.windowShown(), 1);
    EXPECT_EQ(form.window().actions().hideOrShowAction->text(), QStringLiteral("Скрыть"));
    EXPECT_EQ(form.window().actions().hideOrShowAction->icon().pixmap(16).toImage(),
              form.window().pictures().menuIcons[4].pixmap(16).toImage());
}

// A desktop without a tray: a close request or Ctrl+H minimises the window to the taskbar,
// which stays the way back (the desktop's own restore shows it as the command does), and the
// commands' hints say why. A tray that comes up later takes the minimised window.
TEST_F(FormLifecycle, WithoutATrayTheWindowMinimisesToTheTaskbarUntilATrayComesUp) {
    bool tray = false;
    Application form{Application::Creation::FormOnly};
    prepare(form);
    form.tray().setTrayLookup([&] { return tray; });
    form.start();
    const MainWindow::Actions& a = form.window().actions();
    const QString noTray = QStringLiteral("(в системе нет трея)");
    EXPECT_EQ(hints::hintOf(a.hideOrShowAction),
              QStringLiteral("Свернуть радио на панель задач ") + noTray);
    EXPECT_EQ(hints::hintOf(a.startHiddenAction),
              QStringLiteral("Сворачивать радио на панель задач при автозагрузке ") + noTray);

    EXPECT_FALSE(form.window().close());
    EXPECT_TRUE(form.window().isVisible());
    EXPECT_TRUE(form.window().isMinimized());
    EXPECT_EQ(form.windowShown(), 0);
    EXPECT_EQ(a.hideOrShowAction->text(), QStringLiteral("Развернуть"));
    a.hideOrShowAction->trigger();
    EXPECT_FALSE(form.window().isMinimized());
    EXPECT_EQ(form.windowShown(), 1);
    EXPECT_EQ(a.hideOrShowAction->text(), QStringLiteral("Скрыть"));

    // The desktop's own minimise and restore (the taskbar button).
    form.window().setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(form.windowShown(), 0);
    EXPECT_EQ(a.hideOrShowAction->text(), QStringLiteral("Развернуть"));
    form.window().setWindowState(Qt::WindowNoState);
    EXPECT_EQ(form.windowShown(), 1);
    EXPECT_EQ(a.hideOrShowAction->text(), QStringLiteral("Скрыть"));

    form.hideOrShow();
    ASSERT_TRUE(form.window().isMinimized());
    tray = true;
    EXPECT_TRUE(testsupport::spinUntil([&] { return form.window().isHidden(); }, 5000))
        << "the window did not go into the tray that came up";
    EXPECT_EQ(form.windowShown(), 0);
    EXPECT_EQ(hints::hintOf(a.hideOrShowAction), QStringLiteral("Скрыть радио в трей"));
    a.hideOrShowAction->trigger();
    EXPECT_TRUE(form.window().isVisible());
    EXPECT_FALSE(form.window().isMinimized());
    form.hideOrShow();
    EXPECT_TRUE(form.window().isHidden()) << "Ctrl+H did not hide into the tray";
}

// The tray icon's activations as the desktop reports them: a notifier service (KDE,
// AppIndicator) tells only single activations, so two within the double-click interval are
// the double click; a tray that reports the double click itself is not answered twice.
TEST_F(FormLifecycle, ADoubleActivationOfTheTrayIconHidesAShownWindowOnce) {
    using R = QSystemTrayIcon::ActivationReason;
    const R one = QSystemTrayIcon::Trigger, two = QSystemTrayIcon::DoubleClick;
    constexpr int kPause = -1;  // longer than the double-click interval
    struct Case {
        const char* what;
        bool shownBefore;
        std::vector<int> activations;
        bool shownAfter;
    };
    const Case cases[] = {
        {"two single activations in quick succession", true, {one, one}, false},
        {"two single activations far apart", true, {one, kPause, one}, true},
        {"a single activation and the double click reported", true, {one, two}, false},
        {"both forms of one double click", true, {one, one, two}, false},
        {"a hidden window: the first shows, the double click hides", false, {one, one}, false},
        {"a hidden window: one activation shows it", false, {one}, true},
        {"three quick activations: the double click hides, the third press shows",
         true,
         {one, one, one},
         true},
    };
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Application form{Application::Creation::FormOnly};
        withTray(form);
        form.window().show();
        if (!c.shownBefore) form.hideOrShow();
        ASSERT_EQ(form.windowShown(), c.shownBefore);
        for (int a : c.activations) {
            if (a == kPause)
                QThread::msleep(400);
            else
                emit form.tray().icon()->activated(static_cast<R>(a));
        }
        EXPECT_EQ(form.windowShown(), c.shownAfter);
        EXPECT_EQ(form.window().isVisible(), c.shownAfter);
    }
    hints->setMouseDoubleClickInterval(interval);
}

TEST_F(FormLifecycle, StopFormReleasesTheStationAndReturnsToTheExitForm) {
    for (bool outputOpen : {false, true}) {
        SCOPED_TRACE(outputOpen);
        Application form{Application::Creation::FormOnly};
        prepare(form);
        form.start();  // the analyser exists from the start-up on
        form.switchToStopCommand();
        EXPECT_EQ(form.window().actions().quitOrStopAction->text(), QStringLiteral("Выкл."));
        EXPECT_EQ(form.window().actions().quitOrStopAction->shortcut(),
                  QKeySequence(Qt::CTRL | Qt::Key_Q));
        EXPECT_FALSE(form.exitOrStopShowsExit());
        form.player().setStation(3, QString());
        stationButton(form, 3)->setChecked(true);
        form.player().setOutputActive(outputOpen);
        part<QTimer>(form, "noteCaptionShuffle")->start();
        form.tray().icon()->setToolTip(QStringLiteral("DFM 101.2 FM"));

        form.quitOrStop();
        EXPECT_TRUE(form.exitOrStopShowsExit());
        EXPECT_EQ(form.window().actions().quitOrStopAction->text(), QStringLiteral("Выход"));
        EXPECT_EQ(form.window().actions().quitOrStopAction->shortcut(),
                  QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F4));
        EXPECT_FALSE(stationButton(form, 3)->isChecked());
        EXPECT_FALSE(part<QTimer>(form, "noteCaptionShuffle")->isActive());
        EXPECT_EQ(form.player().outputReleaseDelay.isActive(), outputOpen);
        EXPECT_EQ(form.tray().icon()->toolTip(), QStringLiteral("Tembrola"));
        EXPECT_EQ(form.player().stream(), 0u);
    }
}

// Runs the exit command inside the event loop; the loop ends by the posted quit request
// (return 0) or, if nothing quits, by the safety timer (return 99).
int runExit(Application& form, QMessageBox::StandardButton answer, bool* asked) {
    QTimer::singleShot(0, &form, [&form] { form.window().actions().quitOrStopAction->trigger(); });
    QTimer answerer;
    answerer.setInterval(20);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *asked = true;
            EXPECT_EQ(box->text(), QStringLiteral("Отключить автозапуск радио?"));
            EXPECT_EQ(box->windowTitle(), QStringLiteral(" Программа будет закрыта!"));
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            box->button(answer)->click();
        }
    });
    answerer.start();
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    return QCoreApplication::exec();
}

TEST_F(FormLifecycle, ExitFormQuitsAndAsksAboutAutorunOnlyWhenItIsOn) {
    struct Case {
        int autoRun;
        QMessageBox::StandardButton answer;
        bool expectAsked;
        int autoRunAfter, hideStartAfter;
    };
    const Case cases[] = {{0, QMessageBox::Yes, false, 0, 1},
                          {1, QMessageBox::No, true, 1, 1},
                          {1, QMessageBox::Yes, true, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.autoRun * 10 + (c.answer == QMessageBox::Yes));
        Application form{Application::Creation::FormOnly};
        form.settings.AutoRun = c.autoRun;
        form.settings.HideStart = 1;
        bool asked = false;
        EXPECT_EQ(runExit(form, c.answer, &asked), 0);
        EXPECT_EQ(asked, c.expectAsked);
        EXPECT_EQ(form.settings.AutoRun, c.autoRunAfter);
        EXPECT_EQ(form.settings.HideStart, c.hideStartAfter);
    }
}

TEST_F(FormLifecycle, FixPlayExistsLooksForTheMarkerInTheDataFolder) {
    Application form{Application::Creation::FormOnly};
    prepare(form);
    form.settings.Portable = 1;
    const QString marker = form.dataFolder() + QStringLiteral("fixplay.tmp");
    ASSERT_TRUE(form.dataFolder().endsWith(QLatin1Char('/')));
    QFile::remove(marker);
    EXPECT_FALSE(form.hasResumeMarker());
    {
        QFile f(marker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("3\r\n");
    }
    EXPECT_TRUE(form.hasResumeMarker());
    QFile::remove(marker);
    EXPECT_FALSE(form.hasResumeMarker());
}

}  // namespace

namespace {

TEST_F(FormLifecycle, RestartStartsANewCopyThatWaitsForThisOneAndQuits) {
    // A stand-in for the program's executable records what it was started with.
    const QString program = dir.path() + QStringLiteral("/copy.sh");
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$TEMBROLA_WAIT_PID $#\" > \"$(dirname \"$0\")/started.txt\"\n");
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Application form{Application::Creation::FormOnly};
    prepare(form);
    form.restartCommand = program;
    QTimer::singleShot(0, &form, [&form] { form.restartProgram(); });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);  // the quit request was posted

    QFile started(folder() + QStringLiteral("started.txt"));
    testsupport::spinUntil([&] { return started.size() > 0; }, 5000);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll().trimmed(),
              QByteArray::number(QCoreApplication::applicationPid()) + " 0");
}

}  // namespace

namespace {

TEST_F(FormLifecycle, OpenAsTextUsesTheDefaultTextApplicationWhateverTheExtension) {
    // A desktop of our own: one application, the default for text/plain, that records the
    // file it was given.
    const QString apps = dir.path() + QStringLiteral("/data/applications");
    ASSERT_TRUE(QDir().mkpath(apps));
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/config")));
    const QString recorder = dir.path() + QStringLiteral("/editor.sh");
    {
        QFile f(recorder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened.txt\"\n");
    }
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        QFile f(apps + QStringLiteral("/tembrola-test-editor.desktop"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Test editor\nMimeType=text/plain;\nExec=" +
                recorder.toUtf8() + " %f\n");
    }
    {
        QFile f(dir.path() + QStringLiteral("/config/mimeapps.list"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Default Applications]\ntext/plain=tembrola-test-editor.desktop\n");
    }
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());

    // A settings file: its extension is not one of text files.
    const QString file = dir.path() + QStringLiteral("/Settings.ini");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    platform::openInTextEditor(QStringLiteral("Settings.ini"));  // relative names are made absolute
    QDir::setCurrent(oldCurrent);

    QFile opened(dir.path() + QStringLiteral("/opened.txt"));
    testsupport::spinUntil([&] { return opened.size() > 0; }, 10000);
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(opened.readAll()), file);
}

}  // namespace
