// Opening a list "as text" starts the desktop's default text application on the file by
// itself, with no helper program on the PATH; only without a default is the file handed to
// the desktop to open by its own type.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include "app/application.h"
#include "app_parts.h"
#include "platform/open_file.h"
#include "test_files.h"
#include "ui/display_texts.h"
#include "ui/hints.h"
#include "url_catcher.h"

namespace {

using testsupport::UrlCatcher;

class openInTextEditor : public ::testing::Test {
protected:
    QTemporaryDir tree;
    UrlCatcher catcher;
    QByteArray oldEnv[6];
    static constexpr const char* kVars[6] = {"XDG_CONFIG_HOME",     "XDG_CONFIG_DIRS",
                                             "XDG_DATA_HOME",       "XDG_DATA_DIRS",
                                             "XDG_CURRENT_DESKTOP", "PATH"};

    QString at(const QString& rel) const { return tree.path() + QLatin1Char('/') + rel; }
    void write(const QString& rel, const QByteArray& content) {
        QDir().mkpath(QFileInfo(at(rel)).path());
        QFile f(at(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    void SetUp() override {
        for (int i = 0; i < 6; ++i) oldEnv[i] = qgetenv(kVars[i]);
        qputenv("XDG_CONFIG_HOME", at("config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", at("none").toUtf8());
        qputenv("XDG_DATA_HOME", at("data").toUtf8());
        qputenv("XDG_DATA_DIRS", at("none").toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
        // No gio, gtk-launch, xdg-mime or xdg-open to lean on.
        QDir().mkpath(at("bin"));
        qputenv("PATH", at("bin").toUtf8());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");

        // The text application records its arguments, one a line.
        write("editor.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
        QFile::setPermissions(at("editor.sh"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        write("data/applications/org.example.Editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=\"" + at("editor.sh").toUtf8() +
                  "\" --new %f\n");
        write("Мои списки/ExWords.inf", "Jingle\r\n");
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        for (int i = 0; i < 6; ++i) qputenv(kVars[i], oldEnv[i]);
    }

    // The arguments the editor got, once it has run (empty when it did not within 5 s).
    QStringList editorArgs() const {
        QElapsedTimer t;
        t.start();
        QFile f(at("editor.sh.args"));
        while (!f.exists() && t.elapsed() < 5000) QThread::msleep(20);
        QThread::msleep(50);  // the script may still be writing
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(openInTextEditor, StartsTheDefaultTextApplicationOnTheFile) {
    write("config/mimeapps.list",
          "[Default Applications]\ntext/plain=org.example.Editor.desktop;\n");
    const QString list = at("Мои списки/ExWords.inf");
    platform::openInTextEditor(list);
    EXPECT_EQ(editorArgs().join(QLatin1Char('|')).toStdString(), "--new|" + list.toStdString());
    EXPECT_TRUE(catcher.urls.isEmpty());
}

TEST_F(openInTextEditor, WithoutADefaultTheDesktopOpensTheFile) {
    const QString list = at("Мои списки/ExWords.inf");
    platform::openInTextEditor(list);
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first().toLocalFile().toStdString(), list.toStdString());
    EXPECT_FALSE(QFile::exists(at("editor.sh.args")));
}

}  // namespace

