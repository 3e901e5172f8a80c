// "Поверх всех окон": the item puts the window above the others (its flag), writes TopMost
// to Settings.ini at once, and the next start comes back above the others.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <memory>

#include "app/application.h"

namespace {

struct Copy {
    std::unique_ptr<Application> app;
    explicit Copy(const QString& folder)
        : app(std::make_unique<Application>(Application::Creation::FormOnly)) {
        app->settingsContext.exeFolder = folder;
        app->settingsContext.documentsFolder = folder + QStringLiteral("/Documents");
        app->start();
    }
    bool onTop() const {
        const bool flag = app->window().windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // The native window, once there is one, carries the same flag.
        if (QWindow* h = app->window().windowHandle()) {
            EXPECT_EQ(h->flags().testFlag(Qt::WindowStaysOnTopHint), flag);
        }
        return flag;
    }
    void toggle() { app->window().actions().toggleAlwaysOnTopAction->trigger(); }
};

QByteArray topMostLine(const QString& folder) {
    QFile f(folder + QStringLiteral("/Settings.ini"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("TopMost=")) return line.trimmed();
    return {};
}

}  // namespace

TEST(AlwaysOnTop, TheItemSetsTheFlagWritesTopMostAndTheNextStartRestoresIt) {
    QTemporaryDir dir;
    {
        Copy c(dir.path());
        c.app->window().show();
        EXPECT_FALSE(c.onTop());
        c.toggle();
        EXPECT_TRUE(c.onTop());
        EXPECT_EQ(topMostLine(dir.path()), "TopMost=1");
        EXPECT_TRUE(c.app->window().isVisible()) << "the change hid the window";
        c.toggle();
        EXPECT_FALSE(c.onTop());
        EXPECT_EQ(topMostLine(dir.path()), "TopMost=0");
        c.toggle();
        EXPECT_TRUE(c.onTop());
    }
    ASSERT_EQ(topMostLine(dir.path()), "TopMost=1");
    Copy next(dir.path());
    EXPECT_TRUE(next.onTop()) << "the next start is not above the others";
    next.toggle();
    EXPECT_FALSE(next.onTop());
    EXPECT_EQ(topMostLine(dir.path()), "TopMost=0");
}
