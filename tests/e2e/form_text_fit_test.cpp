// The window's widest captions fit their controls with the face the program really gets
// from the system (not the one it asks for): the station captions on their buttons, the
// sleep-timer label before the favourites star, the star between the "[" and "]" of the
// play-time line, and the play-time line inside its group box.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QToolButton>

#include "app/application.h"
#include "app_parts.h"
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
    Application form{Application::Creation::FormOnly};
};

TEST_F(FormTextFit, StationCaptionsFitTheirButtons) {
    stationButton(form, 6)->setText(QStringLiteral("Nostalgie"));
    stationButton(form, 7)->setText(QStringLiteral("Maximum"));
    for (int i = 0; i < 20; ++i) {
        QToolButton* b = stationButton(form, i);
        if (b->text().isEmpty()) continue;
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        const int room = b->width() - 2 * frame;
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), room)
            << b->text().toStdString() << " in " << faceOf(b);
    }
}

TEST_F(FormTextFit, PlayTimeLineFitsAndHoldsTheStarBetweenItsBrackets) {
    QGroupBox* box = part<QGroupBox>(form, "spectrumViewGroup");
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
    const QPushButton* star = part<QPushButton>(form, "favouriteButton");
    QRect picture(QPoint(), star->iconSize());
    picture.moveCenter(star->geometry().center());
    EXPECT_LT(openRight, picture.left()) << "\"[\" runs into the star in " << faceOf(box);
    EXPECT_GT(closeLeft, picture.right()) << "\"]\" runs into the star in " << faceOf(box);

    // Both sleep-timer labels (title view and spectrum view) end before the star.
    for (QLabel* label :
         {part<QLabel>(form, "titleViewSleepTime"), part<QLabel>(form, "spectrumViewSleepTime")}) {
        label->setText(QStringLiteral("Sleep Timer 0:00:00"));
        const int textLeft = label->x() + label->contentsRect().left();
        EXPECT_LT(textLeft + QFontMetrics(label->font()).horizontalAdvance(label->text()),
                  picture.left())
            << label->objectName().toStdString() << " runs under the star in " << faceOf(label);
    }
}

}  // namespace
