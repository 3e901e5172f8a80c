/*
 * Paints the program's pictures in code rather than loading files: each public function builds
 * icons or pixmaps by handing a drawing lambda to paint, which runs it at once on a transparent,
 * antialiased pixmap. Small helpers draw recurring shapes (letter box, speaker, arrow, clock,
 * sheets, star, pin, power sign, radio) in one fixed palette, and the public functions combine
 * them into lists. Callers pick entries by position, so the order in which each list is filled is
 * what they depend on: menuImages yields 26 icons in the order its three helpers append them, and
 * the state lists run off, on, hover.
 */
#include "ui/pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <functional>

namespace pictures {
namespace {

// The shared palette: changing one value recolours every picture that uses it.
const QColor kAccent(208, 97, 43);   // the program's active colour
const QColor kInk(60, 60, 60);       // outlines
const QColor kGrey(150, 150, 150);   // disabled looks
const QColor kPaper(243, 227, 211);  // light fill
const QColor kGreen(60, 150, 60);
const QColor kRed(200, 40, 40);
const QColor kBlue(50, 100, 180);

QPixmap paint(int w, int h, const std::function<void(QPainter&)>& draw) {
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pm;
}

// Every menu glyph is a single 16 by 16 pixmap.
QIcon glyph(const std::function<void(QPainter&)>& draw) {
    return QIcon(paint(16, 16, draw));
}

QPen pen(const QColor& c, qreal w = 1.2) {
    // Round caps and joins soften the ends of short strokes at this size; the default width is 1.2
    // px.
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws a white rounded square outlined in c with one bold 10 px letter centred inside, in the
// same colour as the outline.
void letterBox(QPainter& p, const QString& letter, const QColor& c) {
    p.setPen(pen(c));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, letter);
}

// The speaker is one closed shape: a small box at the left opening into a cone that widens to the
// right.
void speaker(QPainter& p, const QColor& c) {
    QPainterPath path;
    path.moveTo(2, 6);
    path.lineTo(5, 6);
    path.lineTo(9, 2.5);
    path.lineTo(9, 13.5);
    path.lineTo(5, 10);
    path.lineTo(2, 10);
    path.closeSubpath();
    p.setPen(pen(kInk, 1));
    p.setBrush(c);
    p.drawPath(path);
}

// The line is reversed so its angle points from the tip back toward from, and two 4 px strokes at
// 35 degrees either side of it form the head. Example: from (8,1.5) to (8,10) points down; the
// reversed line has angle 90, so the barbs at 125 and 55 degrees rise up-left and up-right from
// the tip.
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c) {
    p.setPen(pen(c, 1.8));
    p.drawLine(from, to);
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(4);
    a.setAngle(l.angle() + 35);
    QLineF b = l;
    b.setLength(4);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void clock(QPainter& p, const QColor& c) {
    p.setPen(pen(kInk));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 8), 6.3, 6.3);
    p.setPen(pen(c, 1.5));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

// Two overlapping sheets; the front one is shifted 3 px right and down and filled with c.
void pages(QPainter& p, const QColor& c) {
    p.setPen(pen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 8, 10));
    p.setBrush(c);
    p.drawRect(QRectF(5.5, 4.5, 8, 10));
}

void star(QPainter& p, QPointF centre, qreal r, const QColor& fill, const QColor& line) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Ten points alternate between radius r and 0.45 r, 36 degrees apart, starting straight up
        // at -π/2, which gives a five-pointed star. With screen y pointing down, rising angles go
        // clockwise.
        const qreal rr = (i % 2) ? r * 0.45 : r;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(centre.x() + rr * qCos(a), centre.y() + rr * qSin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    p.setPen(pen(line, 1));
    p.setBrush(fill);
    p.drawPath(path);
}

// A round head at the upper right filled with c, with a needle running to the lower left.
void pin(QPainter& p, const QColor& c) {
    p.setPen(pen(kInk, 1));
    p.setBrush(c);
    p.drawEllipse(QPointF(9, 5.5), 4, 4);
    p.setPen(pen(kInk, 1.5));
    p.drawLine(QPointF(7, 8.5), QPointF(3, 14));
}

void power(QPainter& p, QPointF c, qreal r, const QColor& col, qreal w) {
    p.setPen(pen(col, w));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: starting at 125 and spanning 290 ends at 55,
    // leaving a 70 degree gap centred on the top, through which the bar runs from just above the
    // ring to the centre.
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 125 * 16, 290 * 16);
    p.drawLine(QPointF(c.x(), c.y() - r - 0.5), QPointF(c.x(), c.y()));
}

// The radio: the body of the program's icon, with `waves` arcs of signal (0..3).
void radio(QPainter& p, qreal s, int waves, const QColor& body) {
    // Everything is drawn in a 16 unit design space scaled to s, so one drawing serves every size
    // (s = 32 doubles each coordinate); save and restore keep the scale from reaching the caller.
    p.save();
    p.scale(s / 16.0, s / 16.0);
    p.setPen(pen(kInk, 1.2));
    p.drawLine(QPointF(4, 6), QPointF(10, 1.5));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(0.5, 5.5, 15, 10), 2, 2);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(5, 10.5), 3, 3);
    p.setBrush(body);
    p.drawEllipse(QPointF(5, 10.5), 1.2, 1.2);
    p.setBrush(kPaper);
    // Three grille slats, 2.3 units apart, on the right of the body.
    for (int i = 0; i < 3; ++i) p.drawRect(QRectF(9.5, 7.8 + 2.3 * i, 4.5, 1.2));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < waves; ++i) {
        p.setPen(pen(kAccent.darker(120), 1));
        // Wave i has radius 2 + 1.8 i around (12.5, 2.5) and spans 0 to 90 degrees, so up to three
        // nested quarter circles (radii 2, 3.8, 5.6) open toward the upper right.
        const qreal r = 2.0 + 1.8 * i;
        p.drawArc(QRectF(12.5 - r, 2.5 - r, 2 * r, 2 * r), 0 * 16, 90 * 16);
    }
    p.restore();
}

}  // namespace

QIcon trayIcon() {
    QIcon icon;
    for (int s : {16, 22, 24, 32, 48})
        icon.addPixmap(paint(s, s, [s](QPainter& p) { radio(p, s, 0, kAccent); }));
    return icon;
}

QList<QIcon> trayFrames() {
    QList<QIcon> frames;
    // The signal waves grow and fade while a station plays.
    const int waves[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    for (int i = 0; i < 8; ++i) {
        QIcon icon;
        for (int s : {16, 22, 32})
            icon.addPixmap(paint(s, s, [s, i, &waves](QPainter& p) {
                radio(p, s, waves[i], kAccent.lighter(100 + 5 * (i % 4)));
            }));
        frames << icon;
    }
    return frames;
}

// Menu pictures 0..7: the decodings and the commands of the window and the sound.
static void addCommandImages(QList<QIcon>& l) {
    l << glyph([](QPainter& p) { letterBox(p, QStringLiteral("U"), kBlue); });    // 0 UTF-8
    l << glyph([](QPainter& p) { letterBox(p, QStringLiteral("A"), kAccent); });  // 1 ANSI
    l << glyph([](QPainter& p) {                                                  // 2 radio off
        p.setPen(pen(kInk, 1));
        p.setBrush(kRed);
        p.drawRoundedRect(QRectF(3, 3, 10, 10), 1.5, 1.5);
    });
    l << glyph([](QPainter& p) { power(p, QPointF(8, 8.5), 5.5, kAccent, 1.8); });  // 3 exit
    l << glyph([](QPainter& p) {                                                    // 4 hide
        p.setPen(pen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 12.5, 13, 2.5));
        arrow(p, QPointF(8, 1.5), QPointF(8, 10), kAccent);
    });
    l << glyph([](QPainter& p) {  // 5 show
        p.setPen(pen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 12.5, 13, 2.5));
        // The same bar as picture 4, but the arrow runs upward and is green.
        arrow(p, QPointF(8, 11), QPointF(8, 2), kGreen);
    });
    l << glyph([](QPainter& p) {  // 6 mute on
        speaker(p, kPaper);
        p.setPen(pen(kAccent, 1.2));
        p.setBrush(Qt::NoBrush);
        // Two sound arcs from -60 to +60 degrees, to the right of the speaker.
        p.drawArc(QRectF(7, 4.5, 6, 7), -60 * 16, 120 * 16);
        p.drawArc(QRectF(6.5, 2, 9, 12), -60 * 16, 120 * 16);
    });
    l << glyph([](QPainter& p) {  // 7 mute off
        speaker(p, kGrey);
        p.setPen(pen(kRed, 1.6));
        // A red cross beside the greyed speaker.
        p.drawLine(QPointF(10.5, 5.5), QPointF(15, 10.5));
        p.drawLine(QPointF(15, 5.5), QPointF(10.5, 10.5));
    });
}

// Menu pictures 8..14: update, edit, top-most and copy.
static void addEditImages(QList<QIcon>& l) {
    // One drawing in two colours: a green arrow for picture 8, a grey one for picture 9.
    for (const QColor& c : {kGreen, kGrey}) {  // 8, 9 update
        l << glyph([c](QPainter& p) {
            p.setPen(pen(kInk, 1));
            p.setBrush(kPaper);
            p.drawRect(QRectF(1.5, 11.5, 13, 3));
            arrow(p, QPointF(8, 1), QPointF(8, 10), c);
        });
    }
    // A pencil drawn as one five-point outline from the upper right tip to the lower left point.
    l << glyph([](QPainter& p) {  // 10 edit
        p.setPen(pen(kInk, 1));
        p.setBrush(kAccent);
        QPainterPath path;
        path.moveTo(11.5, 1.5);
        path.lineTo(14.5, 4.5);
        path.lineTo(5, 14);
        path.lineTo(1.5, 14.5);
        path.lineTo(2, 11);
        path.closeSubpath();
        p.drawPath(path);
    });
    l << glyph([](QPainter& p) { pin(p, kGrey); });                    // 11 top-most off
    l << glyph([](QPainter& p) { pin(p, kRed); });                     // 12 top-most on
    l << glyph([](QPainter& p) { pages(p, QColor(225, 225, 225)); });  // 13 copy disabled
    l << glyph([](QPainter& p) { pages(p, kPaper); });                 // 14 copy enabled
}

// Menu pictures 15..25: proxy, start-up, history, favourites, autorun and the rest.
static void addSettingImages(QList<QIcon>& l) {
    l << glyph([](QPainter& p) {  // 15 proxy
        p.setPen(pen(kBlue, 1.1));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        // The narrow ellipse is a meridian and the line an equator on the circle of the globe.
        p.drawEllipse(QPointF(8, 8), 2.8, 6.5);
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    });
    l << glyph([](QPainter& p) {  // 16 station at start
        p.setPen(pen(kInk, 1));
        p.setBrush(kGreen);
        QPainterPath path;
        path.moveTo(4, 2.5);
        path.lineTo(13.5, 8);
        path.lineTo(4, 13.5);
        path.closeSubpath();
        p.drawPath(path);
    });
    l << glyph([](QPainter& p) { clock(p, kAccent); });  // 17 history
    l << glyph([](QPainter& p) {                         // 18 save history
        p.setPen(pen(kInk, 1));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
    });
    l << glyph([](QPainter& p) {
        star(p, QPointF(8, 8.5), 7, QColor(240, 190, 40), kInk);
    });                           // 19 favourites
    l << glyph([](QPainter& p) {  // 20 open history
        p.setPen(pen(kInk, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setPen(pen(kAccent, 1));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(4.5, 4.5 + 2.5 * i), QPointF(11.5, 4.5 + 2.5 * i));
    });
    l << glyph([](QPainter& p) {  // 21 save history (older look)
        clock(p, kBlue);
        p.setPen(pen(kGreen, 1.8));
        p.drawLine(QPointF(8, 13), QPointF(10.5, 15));
        p.drawLine(QPointF(10.5, 15), QPointF(15, 9.5));
    });
    l << glyph([](QPainter& p) {  // 22 autorun
        p.setPen(pen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 3.5, 13, 10));
        p.setBrush(kAccent);
        p.drawRect(QRectF(1.5, 3.5, 13, 2.5));
        arrow(p, QPointF(5, 11.5), QPointF(11, 8), kGreen);
    });
    l << glyph([](QPainter& p) {  // 23 switch autorun off
        p.setPen(pen(kRed, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 6, 6);
        p.drawLine(QPointF(4, 12), QPointF(12, 4));
    });
    l << glyph([](QPainter& p) {  // 24 switch autorun on
        p.setPen(pen(kGreen, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 6, 6);
        p.drawLine(QPointF(5, 8.5), QPointF(7.3, 10.8));
        p.drawLine(QPointF(7.3, 10.8), QPointF(11.5, 5.5));
    });
    l << glyph([](QPainter& p) {  // 25 miscellaneous
        p.setPen(pen(kInk, 1));
        p.setBrush(kGrey);
        QPainterPath gear;
        // Sixteen points alternating between radius 7 and 5, 22.5 degrees apart, give a gear with
        // eight teeth.
        for (int i = 0; i < 16; ++i) {
            const qreal r = (i % 2) ? 5.0 : 7.0;
            const qreal a = i * M_PI / 8;
            const QPointF pt(8 + r * qCos(a), 8 + r * qSin(a));
            if (i == 0)
                gear.moveTo(pt);
            else
                gear.lineTo(pt);
        }
        gear.closeSubpath();
        p.drawPath(gear);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 2, 2);
    });
}

// The call order fixes the indices, 0..7, 8..14, then 15..25; adding a picture in one helper
// shifts every later index.
QList<QIcon> menuImages() {
    QList<QIcon> l;
    addCommandImages(l);
    addEditImages(l);
    addSettingImages(l);
    return l;
}

QList<QIcon> stationLogos() {
    // Our own small emblems for the two buttons that show a picture instead of a caption:
    // a heart with "ДУША" (button 14) and a steering wheel with "АВТО" (button 16).
    auto logo = [](bool heart, bool lit) {
        return QIcon(paint(47, 17, [heart, lit](QPainter& p) {
            const QColor c = lit ? kAccent : kInk;
            if (heart) {
                QPainterPath path;
                path.moveTo(7, 14);
                // Two cubic curves run from the bottom point up to the dip at (7, 5) and back,
                // forming the two lobes of the heart.
                path.cubicTo(-1, 8, 2, 1, 7, 5);
                path.cubicTo(12, 1, 15, 8, 7, 14);
                p.setPen(Qt::NoPen);
                p.setBrush(lit ? kAccent : kRed.darker(110));
                p.drawPath(path);
            } else {
                p.setPen(pen(c, 1.6));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(QPointF(7, 8.5), 5.5, 5.5);
                p.drawLine(QPointF(1.5, 8.5), QPointF(12.5, 8.5));
                p.drawLine(QPointF(7, 8.5), QPointF(7, 14));
            }
            QFont f(QStringLiteral("Sans"));
            f.setPixelSize(9);
            f.setBold(true);
            p.setFont(f);
            p.setPen(c);
            p.drawText(QRectF(14, 0, 33, 17), Qt::AlignCenter,
                       heart ? QStringLiteral("ДУША") : QStringLiteral("АВТО"));
        }));
    };
    // Order: heart dark, heart lit, wheel dark, wheel lit.
    return {logo(true, false), logo(true, true), logo(false, false), logo(false, true)};
}

QList<QIcon> favouriteGlyphs() {
    return {
        QIcon(paint(12, 12, [](QPainter& p) { star(p, QPointF(6, 6.5), 5.5, kPaper, kInk); })),
        QIcon(paint(12, 12, [](QPainter& p) { star(p, QPointF(6, 6.5), 5.5, kAccent, kInk); }))};
}

QList<QIcon> sleepTimerGlyphs() {
    // A crescent moon and the word of the state.
    auto g = [](const QColor& moon, const QString& text, const QColor& textColour) {
        return QIcon(paint(30, 12, [=](QPainter& p) {
            QPainterPath disc;
            disc.addEllipse(QPointF(6, 6), 5, 5);
            QPainterPath cut;
            cut.addEllipse(QPointF(8.5, 4.5), 4.2, 4.2);
            p.setPen(Qt::NoPen);
            p.setBrush(moon);
            // The crescent is a disc with a second disc, moved up and to the right, cut out of it.
            p.drawPath(disc.subtracted(cut));
            QFont f(QStringLiteral("Sans"));
            f.setPixelSize(8);
            f.setBold(true);
            p.setFont(f);
            p.setPen(textColour);
            p.drawText(QRectF(12, 0, 18, 12), Qt::AlignCenter, text);
        }));
    };
    // Order: off with a grey moon and grey text, on with a yellow moon and accent text, hover all
    // in accent.
    return {g(kGrey, QStringLiteral("OFF"), kGrey),
            g(QColor(240, 190, 40), QStringLiteral("ON"), kAccent),
            g(kAccent, QStringLiteral("OFF"), kAccent)};
}

QList<QIcon> powerOffPictures() {
    auto g = [](const QColor& c) {
        return QIcon(paint(11, 11, [c](QPainter& p) { power(p, QPointF(5.5, 6), 4, c, 1.4); }));
    };
    // Order: grey off, red on, accent hover, the same indices showPowerOffSwitch and
    // sleepTimerEvent use.
    return {g(kGrey), g(kRed), g(kAccent)};
}

QPixmap muteButton(int look) {
    // A narrow vertical key with a speaker mark: normal, pressed (shifted, darker), hover.
    return paint(9, 25, [look](QPainter& p) {
        // Look 1 is darkened by 15 percent and look 2 lightened by 15 percent; any other value
        // draws the normal face.
        const QColor face =
            look == 1 ? kAccent.darker(115) : (look == 2 ? kAccent.lighter(115) : kAccent);
        p.setPen(pen(kInk, 1));
        p.setBrush(face);
        // For the pressed look the top moves down 1 px while the bottom stays at 24, so the key
        // appears pushed in; the speaker mark below shifts by the same pixel.
        p.drawRoundedRect(QRectF(0.5, 0.5 + (look == 1 ? 1 : 0), 8, 23.5 - (look == 1 ? 1 : 0)), 2,
                          2);
        p.setPen(Qt::NoPen);
        p.setBrush(kPaper);
        QPainterPath path;
        const qreal y = look == 1 ? 1 : 0;
        path.moveTo(2, 10 + y);
        path.lineTo(4, 10 + y);
        path.lineTo(7, 7 + y);
        path.lineTo(7, 18 + y);
        path.lineTo(4, 15 + y);
        path.lineTo(2, 15 + y);
        path.closeSubpath();
        p.drawPath(path);
    });
}

}  // namespace pictures
