// The title duties inside a created main window (offscreen, no stream): the word lists and
// the history are read by the settings reader, title notifications record the history, the
// auto-mute goes through the window's real mute command, the menu commands and the
// favourites button reach the controller, and the window's end writes the history.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <thread>

#include "app/application.h"
#include "app_parts.h"
#include "platform/codepage.h"
#include "platform/open_file.h"
#include "playback/gui_link.h"
#include "titles/title_logic.h"
#include "titles/titles_controller.h"
#include "ui/display_texts.h"
#include "ui/hints.h"
#include "wait.h"

namespace {

class TitlesWiring : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.path() + QLatin1Char('/') + name; }
    void write(const char* name, const QByteArray& content) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    QString read(const char* name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? codepage::fromAnsi(f.readAll()) : QString();
    }
    std::unique_ptr<Application> create() {
        auto f = std::make_unique<Application>(Application::Creation::FormOnly);
        f->settingsContext.exeFolder = dir.path();
        f->settingsContext.documentsFolder = dir.path() + QStringLiteral("/Documents");
        (*f).start();
        return f;
    }
    static bool spinUntil(const std::function<bool()>& cond, int ms = 3000) {
        return testsupport::spinUntil(cond, ms);
    }
    static void title(Application& f, const QString& t) {
        emit f.player().titleReceived(t.toUtf8());
    }
};

TEST_F(TitlesWiring, SettingsLoadListsAndHistoryTitlesRecordAndTheEndWritesTheFile) {
    // A first run writes Settings.ini; history saving is switched on in it for the second.
    create().reset();
    QString settings = read("Settings.ini");
    settings.replace(QStringLiteral("SaveHistoryCheck=0"), QStringLiteral("SaveHistoryCheck=1"));
    write("Settings.ini", codepage::toAnsi(settings));
    write("HistoryPlay.txt", codepage::toAnsi(QStringLiteral(
                                 "Последнее из прослушанного:\r\n1.\t[01.01.2026 10:00:00]\t"
                                 ".::Old::.\r\n\tOld Artist - Old Song\r\n")));
    write("SilentWords.inf", "Jingle\r\n");

    auto f = create();
    ASSERT_TRUE((*f).titles());
    EXPECT_TRUE((*f).window().actions().keepHistoryAction->isChecked());
    EXPECT_EQ((*f).titles()->silentWords(), QStringList{QStringLiteral("Jingle")});
    EXPECT_EQ((*f).titles()->exclusionWords(), titles::DefaultExWords());  // written at first run
    EXPECT_TRUE(QFile::exists(path("ExWords.inf")));
    ASSERT_TRUE(spinUntil([&] { return (*f).titles()->historyLines().size() == 3; }));

    (*f).player().setStationName(QStringLiteral("Local"));
    title(*f, QStringLiteral("New Artist - New Song"));
    title(*f, QStringLiteral("new artist - new song"));  // a repeat
    title(*f, QStringLiteral("-"));                      // excluded
    EXPECT_EQ((*f).titles()->historyLines().size(), 5);
    EXPECT_TRUE((*f).titles()->historyLines().at(3).startsWith(QStringLiteral("2.\t[")));
    EXPECT_EQ((*f).tray().icon()->toolTip(), QStringLiteral("Local"));  // the excluded title

    // The favourites button marks the newest entry through the window's button.
    title(*f, QStringLiteral("Third Artist - Third Song"));
    ASSERT_TRUE(part<QPushButton>((*f), "favouriteButton")->isEnabled());
    part<QPushButton>((*f), "favouriteButton")->click();
    EXPECT_FALSE(part<QPushButton>((*f), "favouriteButton")->isEnabled());
    EXPECT_TRUE((*f).titles()->historyLines().at(5).startsWith(QStringLiteral("3. >>\t[")));

    // The window's end finishes the queued writes.
    f.reset();
    const QString history = read("HistoryPlay.txt");
    EXPECT_TRUE(history.startsWith(QStringLiteral("Последнее из прослушанного:\r\n1.\t[")));
    EXPECT_TRUE(history.endsWith(QStringLiteral(".::Local::.\r\n\tThird Artist - Third Song\r\n")));
    EXPECT_EQ(history.count(QStringLiteral("\r\n")), 7);
}

TEST_F(TitlesWiring, SilentWordsMuteThroughTheMuteCommandAndAManualMuteStays) {
    auto f = create();
    ASSERT_TRUE((*f).titles());
    (*f).connectControls();
    part<QSlider>((*f), "radioVolumeSlider")->setValue(60);
    (*f).player().setStationName(QStringLiteral("Local"));

    title(*f, QStringLiteral("Реклама на радио"));
    EXPECT_EQ((*f).volume().muted(), 1);
    EXPECT_EQ((*f).volume().autoMuted(), 1);
    EXPECT_EQ(part<QSlider>((*f), "radioVolumeSlider")->value(), 0);
    EXPECT_EQ((*f).window().actions().toggleMuteAction->text(), QStringLiteral("MUTE OFF"));

    // A clean title of the same station: the slider is back at once.
    title(*f, QStringLiteral("Artist - Song"));
    EXPECT_EQ((*f).volume().muted(), 0);
    EXPECT_EQ((*f).volume().autoMuted(), 0);
    EXPECT_EQ(part<QSlider>((*f), "radioVolumeSlider")->value(), 60);
    EXPECT_EQ((*f).window().actions().toggleMuteAction->text(), QStringLiteral("MUTE ON"));

    // muted by the user: silent words change nothing, a clean title does not un-mute.
    (*f).window().actions().toggleMuteAction->trigger();
    ASSERT_EQ((*f).volume().muted(), 1);
    title(*f, QStringLiteral("Реклама"));
    title(*f, QStringLiteral("Other - Song"));
    EXPECT_EQ((*f).volume().muted(), 1);
    EXPECT_EQ((*f).volume().autoMuted(), 0);
    EXPECT_EQ(part<QSlider>((*f), "radioVolumeSlider")->value(), 0);
}

TEST_F(TitlesWiring, CopyCommandsPutTheTitleAndTheProxyTextOnTheClipboard) {
    auto f = create();
    (*f).player().setStationName(QStringLiteral("Local"));
    title(*f, QStringLiteral("Исполнитель - Песня"));
    (*f).window().actions().copyTitleAction->setEnabled(true);
    (*f).window().actions().copyTitleAction->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Исполнитель - Песня"));
    EXPECT_FALSE((*f).window().actions().copyTitleAction->isEnabled());

    part<QLabel>((*f), "proxySummary")->setText(QStringLiteral("127.0.0.1:3128 user ****"));
    (*f).window().actions().copyProxySettingsAction->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("127.0.0.1:3128 user ****"));
}

// A stream that changes its title thousands of times while the window is busy leaves one
// waiting hand-over, and that one carries the newest title.
TEST_F(TitlesWiring, TitlesFasterThanTheWindowLeaveOneHandOverWithTheNewest) {
    auto f = create();
    auto link = std::make_shared<GuiLink>(&f->player());
    int ran = 0;
    int newest = -1;
    std::thread engine([&] {
        for (int i = 0; i < 5000; ++i)
            EXPECT_TRUE(link->postLatest([&ran, &newest, i](Player&) {
                ++ran;
                newest = i;
            }));
    });
    engine.join();
    EXPECT_TRUE(spinUntil([&] { return newest == 4999; }));
    EXPECT_EQ(1, ran);
    // The slot is free again: the next title goes through as well.
    std::thread([&] { link->postLatest([&](Player&) { newest = 5000; }); }).join();
    EXPECT_TRUE(spinUntil([&] { return newest == 5000; }));
    link->detach();
}

}  // namespace
