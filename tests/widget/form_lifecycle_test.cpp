// The main window's lifecycle: creation sequence, close requests, the exit and stop
// command, the restart marker test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include "app/tform1.h"

namespace {

TEST(FormLifecycle, CreationSetsIdentityTextsPicturesAndStartState) {
    TForm1 form;
    EXPECT_TRUE(form.creationDone());
    EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("Tembrola ")));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tembrola ") + form.ProgramVersion);
    EXPECT_EQ(form.TrayIcon1->toolTip(), QStringLiteral("Tembrola"));
    EXPECT_EQ(form.Settings.MyString.size(), 19);
    EXPECT_TRUE(form.Settings.MyString.startsWith(QStringLiteral("Tembrola ") + form.ProgramVersion.left(8)));
    const QString v = form.ProgramVersion;
    EXPECT_EQ(form.MainHint, QStringLiteral("TEMBRO-0") + v.mid(0, 1) + v.mid(2, 1) +
                                 (form.Settings.Portable == 1 ? QStringLiteral(" Stereo Internet Portable SOUND")
                                                              : QStringLiteral(" Stereo Internet DECK")));
    EXPECT_EQ(TForm1::hintOf(&form), form.MainHint);
    EXPECT_EQ(form.GroupBox3->title(), TForm1::PlayTimePrefix + QStringLiteral("0:00:00.0  "));
    EXPECT_EQ(TForm1::PlayTimePrefix.size(), 60);
    EXPECT_EQ(form.Label5->text(), QStringLiteral("Sleep Timer 0:00:00"));
    EXPECT_EQ(form.Label16->text(), QStringLiteral("Sleep Timer 0:00:00"));
    EXPECT_EQ(form.TrackBar1->maximum(), 100);
    EXPECT_EQ(form.TrackBar2->maximum(), 100);
    EXPECT_EQ(form.TitleEncodingName, QStringLiteral("UTF-8"));
    EXPECT_EQ(form.WheelStep, 1);
    EXPECT_FALSE(form.N[1]->icon().isNull());
    EXPECT_FALSE(form.SpeedButton21->icon().isNull());
    EXPECT_FALSE(form.BitBtn1->icon().isNull());
    EXPECT_EQ(form.Image2->pixmap().toImage(), form.Image3Picture.toImage());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.WindowShown, 1);
    for (QTimer* t : {form.Timer1, form.Timer4, form.Timer7, form.Timer9}) EXPECT_FALSE(t->isActive());
}

TEST(FormLifecycle, StartHiddenLeavesTheWindowInTheTray) {
    TForm1 form{nullptr, TForm1::Creation::FormOnly};
    form.Settings.HideStart = 1;
    form.FormCreate();
    if (form.Settings.HideStart != 1) GTEST_SKIP() << "the settings file of the data folder decides";
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.WindowShown, 0);
    EXPECT_EQ(form.N[2]->text(), QStringLiteral("Развернуть"));
    EXPECT_EQ(form.N[33]->text(), QStringLiteral("Развернуть"));
}

TEST(FormLifecycle, CloseRequestsHideIntoTheTrayAndBringTheWindowBack) {
    TForm1 form{nullptr, TForm1::Creation::FormOnly};
    form.show();
    EXPECT_FALSE(form.close());  // refused
    EXPECT_TRUE(form.isHidden());
    EXPECT_EQ(form.WindowShown, 0);
    EXPECT_EQ(form.N[2]->text(), QStringLiteral("Развернуть"));
    EXPECT_EQ(form.N[2]->icon().pixmap(16).toImage(), form.ImageList2[5].pixmap(16).toImage());

    form.N2Click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.WindowShown, 1);
    EXPECT_EQ(form.N[2]->text(), QStringLiteral("Скрыть"));
    EXPECT_EQ(form.N[2]->icon().pixmap(16).toImage(), form.ImageList2[4].pixmap(16).toImage());
}

TEST(FormLifecycle, StopFormReleasesTheStationAndReturnsToTheExitForm) {
    for (bool outputOpen : {false, true}) {
        SCOPED_TRACE(outputOpen);
        TForm1 form{nullptr, TForm1::Creation::FormOnly};
        form.SetOff();
        EXPECT_EQ(form.N[1]->text(), QStringLiteral("Выкл."));
        EXPECT_EQ(form.N[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        EXPECT_FALSE(form.N1IsExit());
        form.ActiveStation = 3;
        form.SpeedButton(3)->setChecked(true);
        form.OutputActive = outputOpen;
        form.Timer5->start();
        form.TrayIcon1->setToolTip(QStringLiteral("DFM 101.2 FM"));

        form.N1Click();
        EXPECT_TRUE(form.N1IsExit());
        EXPECT_EQ(form.N[1]->text(), QStringLiteral("Выход"));
        EXPECT_EQ(form.N[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F4));
        EXPECT_FALSE(form.SpeedButton(3)->isChecked());
        EXPECT_FALSE(form.Timer5->isActive());
        EXPECT_EQ(form.Timer7->isActive(), outputOpen);
        EXPECT_EQ(form.TrayIcon1->toolTip(), QStringLiteral("Tembrola"));
        EXPECT_EQ(form.StreamHandle.load(), 0u);
    }
}

// Runs the exit command inside the event loop; the loop ends by the posted quit request
// (return 0) or, if nothing quits, by the safety timer (return 99).
int runExit(TForm1& form, QMessageBox::StandardButton answer, bool* asked) {
    QTimer::singleShot(0, &form, [&form] { form.N1Click(); });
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

TEST(FormLifecycle, ExitFormQuitsAndAsksAboutAutorunOnlyWhenItIsOn) {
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
        TForm1 form{nullptr, TForm1::Creation::FormOnly};
        form.Settings.AutoRun = c.autoRun;
        form.Settings.HideStart = 1;
        bool asked = false;
        EXPECT_EQ(runExit(form, c.answer, &asked), 0);
        EXPECT_EQ(asked, c.expectAsked);
        EXPECT_EQ(form.Settings.AutoRun, c.autoRunAfter);
        EXPECT_EQ(form.Settings.HideStart, c.hideStartAfter);
    }
}

TEST(FormLifecycle, FixPlayExistsLooksForTheMarkerInTheDataFolder) {
    TForm1 form{nullptr, TForm1::Creation::FormOnly};
    form.Settings.Portable = 1;
    const QString marker = form.DataFolder() + QStringLiteral("fixplay.tmp");
    ASSERT_TRUE(form.DataFolder().endsWith(QLatin1Char('/')));
    QFile::remove(marker);
    EXPECT_FALSE(form.FixPlayExists());
    {
        QFile f(marker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("3\r\n");
    }
    EXPECT_TRUE(form.FixPlayExists());
    QFile::remove(marker);
    EXPECT_FALSE(form.FixPlayExists());
}

}  // namespace
