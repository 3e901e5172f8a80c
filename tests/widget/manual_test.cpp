// The user manual: F1 and "Руководство" hand the desktop the manual of this copy (beside the
// binary in a portable copy and in the build tree, in the documentation folder of an installed
// copy, a Help.mht put beside the binary before both), and the manual covers the program:
// every picture it shows is there, beside it in the build too, every key of Settings.ini and
// every menu command is described in it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/application.h"
#include "app_parts.h"
#include "url_catcher.h"

namespace {

using testsupport::UrlCatcher;

const QString kSource = QStringLiteral(TEMBROLA_SOURCE_DIR "/resources/manual/");
const QString kBuildCopy = QStringLiteral(TEMBROLA_BINARY_DIR "/src/manual/");

QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Manual : public ::testing::Test {
protected:
    QTemporaryDir tree;
    UrlCatcher catcher;
    static constexpr const char* kVars[4] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                             "XDG_DATA_DIRS"};
    QByteArray oldEnv[4];
    std::unique_ptr<Application> app;

    QString at(const QString& rel) const { return tree.path() + QLatin1Char('/') + rel; }
    void write(const QString& rel, const QByteArray& content = "<html></html>\n") {
        QDir().mkpath(QFileInfo(at(rel)).path());
        QFile f(at(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    void SetUp() override {
        // No default application for any type: the desktop is asked to open the file by its
        // own type, which the catcher receives.
        for (int i = 0; i < 4; ++i) {
            oldEnv[i] = qgetenv(kVars[i]);
            qputenv(kVars[i], at("none").toUtf8());
        }
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        app = std::make_unique<Application>(Application::Creation::FormOnly);
        app->settingsContext.exeFolder = at("data");
        app->settingsContext.documentsFolder = at("Documents");
        QDir().mkpath(at("data"));
        app->start();
    }
    void TearDown() override {
        app.reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        for (int i = 0; i < 4; ++i) qputenv(kVars[i], oldEnv[i]);
    }

    void pressF1() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&app->window(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&app->window(), &release);
    }
};

TEST_F(Manual, F1AndTheMenuItemOpenTheManualOfThisCopy) {
    // An installed copy: the binary in <prefix>/bin, the manual in the prefix's documentation.
    write("usr/share/doc/tembrola/manual/index.html");
    QDir().mkpath(at("usr/bin"));
    // A Help.mht beside the binary comes before the manual beside it.
    write("own/Help.mht", "MIME-Version: 1.0\r\n");
    write("own/manual/index.html");
    // A portable copy that lost its manual folder, and an installed one without the manual.
    QDir().mkpath(at("bare"));
    QDir().mkpath(at("opt/bin"));

    const struct Case {
        const char* what;
        QString exeFolder, opens;  // opens: empty when nothing may be opened
    } cases[] = {
        {"the build tree", QStringLiteral(TEMBROLA_BINARY_DIR "/src/"), kBuildCopy + "index.html"},
        {"an installed copy", at("usr/bin/"), at("usr/share/doc/tembrola/manual/index.html")},
        {"a Help.mht beside the binary", at("own/"), at("own/Help.mht")},
        {"no manual beside the binary", at("bare/"), QString()},
        {"no manual in the prefix", at("opt/bin/"), QString()},
    };
    for (const Case& c : cases) {
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (byKey ? ", F1" : ", the menu item"));
            app->settingsContext.exeFolder = c.exeFolder;
            catcher.urls.clear();
            if (byKey)
                pressF1();
            else
                app->window().actions().openManualAction->trigger();
            if (c.opens.isEmpty()) {
                EXPECT_TRUE(catcher.urls.isEmpty());
                continue;
            }
            ASSERT_EQ(catcher.urls.size(), 1);
            const QString opened = catcher.urls.first().toLocalFile();
            EXPECT_EQ(opened.toStdString(), QDir::cleanPath(c.opens).toStdString());
            EXPECT_TRUE(QFileInfo(opened).isFile()) << opened.toStdString();
        }
    }
}

TEST_F(Manual, ShowsItsPicturesAndDescribesEverySettingAndMenuCommand) {
    const QString html = QString::fromUtf8(readAll(kSource + "index.html"));
    ASSERT_FALSE(html.isEmpty());

    // Every picture the page shows is a PNG in the manual's folder and beside the binary.
    QStringList pictures;
    for (const auto& m :
         QRegularExpression(QStringLiteral("<img[^>]*\\ssrc=\"([^\"]+)\"")).globalMatch(html))
        pictures << m.captured(1);
    EXPECT_GE(pictures.size(), 4);
    for (const QString& p : pictures) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_FALSE(p.contains(QLatin1Char('/')) || p.contains(QLatin1Char(':')));
        EXPECT_TRUE(readAll(kSource + p).startsWith("\x89PNG\r\n\x1a\n"));
        EXPECT_EQ(readAll(kBuildCopy + p), readAll(kSource + p));
    }
    EXPECT_EQ(readAll(kBuildCopy + "index.html"), html.toUtf8());
    // Every link within the page leads to a place in it; no link leads outside.
    for (const auto& m :
         QRegularExpression(QStringLiteral("\\shref=\"([^\"]*)\"")).globalMatch(html)) {
        const QString target = m.captured(1);
        SCOPED_TRACE(target.toStdString());
        ASSERT_TRUE(target.startsWith(QLatin1Char('#')));
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(target.mid(1))));
    }

    // Every key of the Settings.ini the program wrote.
    const QStringList lines =
        QString::fromLatin1(readAll(app->dataFolder() + "Settings.ini")).split("\r\n");
    ASSERT_GE(lines.size(), 30);
    for (const QString& line : lines.mid(0, 30)) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        EXPECT_TRUE(html.contains("<code>" + key + "</code>")) << key.toStdString();
    }

    // Every command of every menu of the window, by its caption in the program's quotes.
    int commands = 0;
    for (const QMenu* menu : app->window().findChildren<QMenu*>()) {
        for (const QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            const QString caption = a->text().trimmed();
            EXPECT_TRUE(html.contains(QStringLiteral("«%1»").arg(caption)))
                << menu->objectName().toStdString() << ": " << caption.toStdString();
            ++commands;
        }
    }
    EXPECT_GE(commands, 30);
}

}  // namespace
