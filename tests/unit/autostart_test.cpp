// The autostart entry: the program's title, the Exec line's quoting, and an entry written
// and removed exactly, in a configuration folder of the test's own.
#include "platform/autostart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(Autostart, TitleFromTheExecutableName) {
    struct Case {
        const char* path;
        const char* title;
    };
    for (const Case& c : {Case{"/usr/bin/tembrola", "tembrola"},
                          {"/opt/TemBrola.bin", "Tembrola"},
                          {"/x/TEMBROLA.AppImage.1", "Tembrola"},
                          {"/x/a b.c", "a b"},
                          {"/x/Радио.exe", "Радио"}})
        EXPECT_EQ(platform::programTitle(QString::fromUtf8(c.path)), QString::fromUtf8(c.title))
            << c.path;
}

TEST(Autostart, ExecArgumentIsQuotedAndEscapedAsDesktopEntriesNeed) {
    struct Case {
        const char* path;
        const char* exec;  // as it stands in the file
    };
    for (const Case& c : {Case{"/usr/bin/tembrola", "/usr/bin/tembrola"},
                          {"/home/me/My Radio/tembrola", "\"/home/me/My Radio/tembrola\""},
                          {"/x/a$b", "\"/x/a\\\\$b\""},
                          {"/x/q\"t", "\"/x/q\\\\\"t\""},
                          {"/x/back\\slash", "\"/x/back\\\\\\\\slash\""},
                          {"/x/100%", "/x/100%%"},
                          {"/x/a&b;(c)", "\"/x/a&b;(c)\""},
                          {"/x/~me", "\"/x/~me\""}})
        EXPECT_EQ(platform::desktopExecArgument(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.exec))
            << c.path;
}

class AutostartFolder : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    void SetUp() override { qputenv("XDG_CONFIG_HOME", dir.path().toUtf8()); }
    void TearDown() override {
        if (saved.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", saved);
    }
};

TEST_F(AutostartFolder, OnWritesOneEntryOffRemovesExactlyIt) {
    const QString folder = dir.path() + "/autostart";
    EXPECT_EQ(platform::autostartFolder(), folder);
    // Another program's entry stays untouched.
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile other(folder + "/other.desktop");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\n");
    other.close();

    ASSERT_TRUE(platform::registerAutostart("Tembrola", "/opt/My Radio/Tembrola.bin", "Tembrola",
                                            "tembrola"));
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList{"Tembrola.desktop", "other.desktop"}));
    QFile entry(folder + "/Tembrola.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = entry.readAll().split('\n');
    EXPECT_EQ(lines.first(), "[Desktop Entry]");
    for (const char* line :
         {"Type=Application", "Name=Tembrola", "Icon=tembrola",
          "Exec=\"/opt/My Radio/Tembrola.bin\"", "X-GNOME-Autostart-enabled=true"})
        EXPECT_TRUE(lines.contains(line)) << line;
    // Written again, still one entry.
    ASSERT_TRUE(platform::registerAutostart("Tembrola", "/opt/r", "Tembrola", "tembrola"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    EXPECT_TRUE(platform::unregisterAutostart("Tembrola"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"other.desktop"});
    EXPECT_TRUE(platform::unregisterAutostart("Tembrola")) << "a missing entry is no error";
}

TEST_F(AutostartFolder, ARelativeConfigHomeIsIgnored) {
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(platform::autostartFolder(), QDir::homePath() + "/.config/autostart");
}

}  // namespace
