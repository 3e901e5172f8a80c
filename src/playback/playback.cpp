#include "playback/playback.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMouseEvent>

#include "app/tform1.h"
#include "playback/gui_link.h"
#include "playback/hooks.h"
#include "playback/hotkey_x11.h"
#include "stations/station_buttons.h"
#include "titles/player_notification.h"
#include "titles/stream_title.h"

namespace {
// One state per window; reached only on the GUI thread.
QHash<const TForm1*, PlaybackState*>& states() {
    static QHash<const TForm1*, PlaybackState*> map;
    return map;
}
}  // namespace

PlaybackState::PlaybackState(TForm1* f) : QObject(f), form(f), link(std::make_shared<GuiLink>(f)) {
    states().insert(f, this);
    trayAnimation.setInterval(125);
    connect(&trayAnimation, &QTimer::timeout, this, [this] {
        if (!form->TrayIcon1 || form->ImageList1.isEmpty()) return;
        trayFrame = (trayFrame + 1) % form->ImageList1.size();
        form->TrayIcon1->setIcon(form->ImageList1[trayFrame]);
    });
    // Workers that report after the event loop has ended find no window.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { link->detach(); });
}

PlaybackState::~PlaybackState() {
    link->detach();
    hotKey.reset();
    states().remove(form);
}

PlaybackState& pb(TForm1& f) {
    if (PlaybackState* s = states().value(&f)) return *s;
    return *new PlaybackState(&f);
}

void startTrayAnimation(TForm1& f) {
    PlaybackState& s = pb(f);
    s.trayFrame = 0;
    s.trayAnimation.start();
}

void stopTrayAnimation(TForm1& f) {
    pb(f).trayAnimation.stop();
    if (f.TrayIcon1) f.TrayIcon1->setIcon(f.Image1Icon);
}

void installPlayback(TForm1& f) {
    PlaybackState& s = pb(f);
    if (s.installed) return;
    s.installed = true;
    TForm1* w = &f;
    for (int i = 0; i < 20; ++i) {
        QToolButton* b = f.SpeedButtons[static_cast<size_t>(i)];
        if (!b) continue;
        b->setCheckable(true);
        b->setProperty("stationIndex", i);
        b->installEventFilter(&s);
        QObject::connect(b, &QToolButton::clicked, &s, [w, i] { SpeedButton0Click(*w, i); });
    }
    if (f.TrackBar1) {
        f.TrackBar1->setMaximum(100);
        QObject::connect(f.TrackBar1, &QSlider::valueChanged, &s, [w] { TrackBar1Change(*w); });
    }
    if (f.TrackBar2)
        QObject::connect(f.TrackBar2, &QSlider::valueChanged, &s, [w] { TrackBar2Change(*w); });
    if (f.TrackBar4)
        QObject::connect(f.TrackBar4, &QSlider::valueChanged, &s, [w] { TrackBar4Change(*w); });

    auto timer = [&](QTimer* t, int ms, void (*handler)(TForm1&)) {
        if (!t) return;
        t->setInterval(ms);
        QObject::connect(t, &QTimer::timeout, &s, [w, handler] { handler(*w); });
    };
    timer(f.Timer1, 50, Timer1Timer);
    timer(f.Timer2, 500, Timer2Timer);
    timer(f.Timer3, 25, Timer3Timer);
    timer(f.Timer6, 100, Timer6Timer);
    timer(f.Timer7, 3000, Timer7Timer);
    timer(f.Timer9, 1000, Timer9Timer);

    auto menu = [&](int n, void (*handler)(TForm1&)) {
        if (QAction* a = f.N[static_cast<size_t>(n)])
            QObject::connect(a, &QAction::triggered, &s, [w, handler] { handler(*w); });
    };
    menu(9, N9Click);
    menu(11, N11Click);
    menu(21, N21Click);

    for (QWidget* c : {static_cast<QWidget*>(f.Image2), static_cast<QWidget*>(f.Label1),
                       static_cast<QWidget*>(f.Label2), static_cast<QWidget*>(f.Label3),
                       static_cast<QWidget*>(f.Label4)}) {
        if (!c) continue;
        c->setMouseTracking(true);
        c->installEventFilter(&s);
    }
    if (f.Memo1) f.Memo1->viewport()->installEventFilter(&s);
    // The sleep-timer labels answer the right button like the station label.
    for (QLabel* c : {f.Label5, f.Label16})
        if (c) c->installEventFilter(&s);

    // The settings may have set the sliders before the handlers were connected.
    if (f.TrackBar1) f.RadioVolume = f.TrackBar1->value() / 100.0f;
    SetRadioVolNum(f);
    TrackBar4Change(f);
}

// Mouse behaviour of the station buttons, the mute button, the volume numbers and the
// title areas.
bool PlaybackState::eventFilter(QObject* watched, QEvent* event) {
    TForm1& f = *form;
    const QEvent::Type type = event->type();
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    const bool left = mouse && mouse->button() == Qt::LeftButton;
    const bool right = mouse && mouse->button() == Qt::RightButton;

    const QVariant station = watched->property("stationIndex");
    if (station.isValid()) {
        if (type == QEvent::Enter || type == QEvent::MouseMove)
            SpeedButton0MouseMove(f, station.toInt());
        else if (type == QEvent::Leave)
            SpeedButton0MouseLeave(f, station.toInt());
        return false;
    }

    if (watched == f.Image2) {
        if (type == QEvent::MouseButtonPress) {
            hook::n7EnableF(f);
            if (left) {
                f.Image2->move(f.Image2->pos() + QPoint(1, 1));
                f.Image2->setPixmap(f.Image4Picture);
                muteOn(f);
            }
            return true;
        }
        if (type == QEvent::MouseButtonRelease && left) {
            f.Image2->move(f.Image2->pos() - QPoint(1, 1));
            f.Image2->setPixmap(f.Image3Picture);
            if (f.Timer2) {
                if (f.Muted == 1)
                    f.Timer2->start();
                else
                    f.Timer2->stop();
            }
            return true;
        }
        if ((type == QEvent::MouseMove || type == QEvent::Enter) && !f.Muted && f.Image2->x() == 6)
            f.Image2->setPixmap(f.Image5Picture);
        if (type == QEvent::Leave && !f.Muted) f.Image2->setPixmap(f.Image3Picture);
        return false;
    }

    if (watched == f.Label1 || watched == f.Label2) {
        auto* label = static_cast<QLabel*>(watched);
        const QColor normal = QApplication::palette().color(QPalette::WindowText);
        auto colour = [label](const QColor& c) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, c);
            label->setPalette(p);
        };
        const QColor now = label->palette().color(QPalette::WindowText);
        if ((type == QEvent::MouseMove || type == QEvent::Enter) && now == normal)
            colour(TForm1::ActiveColour);
        else if (type == QEvent::Leave && now == TForm1::ActiveColour)
            colour(normal);
        else if (type == QEvent::MouseButtonPress) {
            hook::n7EnableF(f);
            if (left) label->move(label->pos() + QPoint(1, 1));
            return true;
        } else if (type == QEvent::MouseButtonRelease && left) {
            label->move(label->pos() - QPoint(1, 1));
            if (label->rect().contains(mouse->position().toPoint())) {
                if (label == f.Label1)
                    Label1Click(f);
                else
                    Label2Click(f);
            }
            return true;
        }
        return false;
    }

    // Right button on the title areas and the sleep-timer labels opens the main menu; the
    // copy command is offered only for a title that may be copied.
    const bool memo = f.Memo1 && watched == f.Memo1->viewport();
    const bool titleArea = watched == f.Label3 || watched == f.Label4 || watched == f.Label5 ||
                           watched == f.Label16 || memo;
    if (titleArea && type == QEvent::MouseButtonPress) {
        if (memo && !right) return true;  // the left button is cancelled silently
        if (!right) return false;
        const bool excluded = hook::IsExcludedTitle(f);
        bool copy = false;
        if (watched == f.Label3)
            copy = !excluded;
        else if (memo)
            copy = !excluded && f.Label4 && f.Label4->text() != TForm1::SilenceText && f.Label3 &&
                   !f.Label3->text().isEmpty();
        if (copy)
            hook::n7EnableT(f);
        else
            hook::n7EnableF(f);
        if (f.PopupMenu1) f.PopupMenu1->popup(mouse->globalPosition().toPoint());
        return true;
    }
    return false;
}
