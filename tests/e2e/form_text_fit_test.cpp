// The window's widest captions fit their controls with the face the program really gets
// from the system (not the one it asks for), measured on the fixture's X server with its
// fonts, as the player draws there: the station captions on their buttons, the sleep-timer
// line before the play-time line's "[", the favourites star between its "[" and "]", and
// the play-time line inside its group box.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QToolButton>

#include "app/application.h"
#include "app_parts.h"
#include "fixture.h"
#include "platform/open_file.h"
#include "ui/display_texts.h"
#include "ui/hints.h"

namespace {

std::string faceOf(const QWidget* w) {
    const QFontInfo info(w->font());
    return (info.family() + QStringLiteral(" %1 px").arg(info.pixelSize())).toStdString();
}

// Where the style draws a group box's title, in the box's co-ordinates.
QRect titleRect(const QGroupBox* box) {
    QStyleOptionGroupBox o;
    o.initFrom(box);
    o.text = box->title();
    o.textAlignment = box->alignment();
    o.lineWidth = 1;
    o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, box);
}

class FormTextFit : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_FIXTURE();
        // The faces and metrics of the X server the player draws on, not of a headless one.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        app = std::make_unique<Application>(Application::Creation::FormOnly);
    }
    std::unique_ptr<Application> app;
};

TEST_F(FormTextFit, StationCaptionsFitTheirButtons) {
    stationButton(*app, 6)->setText(QStringLiteral("Nostalgie"));
    stationButton(*app, 7)->setText(QStringLiteral("Maximum"));
    for (int i = 0; i < 20; ++i) {
        QToolButton* b = stationButton(*app, i);
        if (b->text().isEmpty()) continue;
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        const int room = b->width() - 2 * frame;
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), room)
            << b->text().toStdString() << " in " << faceOf(b);
    }
}

TEST_F(FormTextFit, PlayTimeLineFitsAndHoldsTheStarBetweenItsBrackets) {
    QGroupBox* box = part<QGroupBox>(*app, "spectrumViewGroup");
    // The longest play time of the first ten hours.
    const QString line = display::PlayTimePrefix + QStringLiteral("0:00:08.6");
    box->setTitle(line + QStringLiteral("  "));
    const QFontMetrics m(box->font());
    const int left = titleRect(box).left();
    EXPECT_LE(left + m.horizontalAdvance(line), box->width() - 1)
        << "the play-time line is cut in " << faceOf(box);

    // The star (the favourites button's picture) stands inside "[" … "]".
    const int open = display::PlayTimePrefix.indexOf(QLatin1Char('['));
    const int close = display::PlayTimePrefix.indexOf(QLatin1Char(']'));
    const int openRight = left + m.horizontalAdvance(line.left(open)) +
                          m.tightBoundingRect(QStringLiteral("[")).right();
    const int closeLeft = left + m.horizontalAdvance(line.left(close)) +
                          m.tightBoundingRect(QStringLiteral("]")).left();
    const QPushButton* star = part<QPushButton>(*app, "favouriteButton");
    QRect picture(QPoint(), star->iconSize());
    picture.moveCenter(star->geometry().center());
    EXPECT_LT(openRight, picture.left()) << "\"[\" runs into the star in " << faceOf(box);
    EXPECT_GT(closeLeft, picture.right()) << "\"]\" runs into the star in " << faceOf(box);

    // Both sleep-timer lines (title view and spectrum view) show their whole text and end
    // before the "[", whatever time they show.
    const int openLeft = left + m.horizontalAdvance(line.left(open)) +
                         m.tightBoundingRect(QStringLiteral("[")).left();
    for (QLabel* label :
         {part<QLabel>(*app, "titleViewSleepTime"), part<QLabel>(*app, "spectrumViewSleepTime")}) {
        for (const char* time : {"0:00:00", "7:00:00", "1:29:59", "4:44:44", "6:08:38"}) {
            SCOPED_TRACE(label->objectName().toStdString() + " " + time);
            label->setText(QStringLiteral("Sleep Timer ") + QLatin1String(time));
            const int width = QFontMetrics(label->font()).horizontalAdvance(label->text());
            EXPECT_LE(width, label->contentsRect().width()) << "cut in " << faceOf(label);
            const int textLeft = label->x() + label->contentsRect().left();
            EXPECT_LT(textLeft + width, openLeft) << "runs under the \"[\" in " << faceOf(label);
        }
    }
}

}  // namespace
