#include "stations/station_buttons.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include "app/tform1.h"
#include "playback/display_trace.h"
#include "playback/hooks.h"
#include "playback/playback.h"
#include "titles/player_notification.h"

namespace {
QToolButton* button(TForm1& f, int i) {
    return (i >= 0 && i < 20) ? f.SpeedButtons[static_cast<size_t>(i)] : nullptr;
}

QColor normalColour() {
    return QApplication::palette().color(QPalette::ButtonText);
}

void setColour(QToolButton* b, const QColor& c) {
    if (!b) return;
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::WindowText, c);
    b->setPalette(p);
}

bool isLogoButton(int i) {
    return i == 14 || i == 16;
}

// Logo of button 14 (images 0, 1) or 16 (images 2, 3) of ImageList3.
void loadLogo(TForm1& f, int i, bool highlighted) {
    QToolButton* b = button(f, i);
    if (!b || !isLogoButton(i)) return;
    const int image = (i == 14 ? 0 : 2) + (highlighted ? 1 : 0);
    b->setIcon(f.ImageList3.size() > image ? f.ImageList3[image] : QIcon());
}

bool captionEmpty(TForm1& f, int i) {
    QToolButton* b = button(f, i);
    return b && b->text().isEmpty();
}

void setTrayHint(TForm1& f, const QString& hint) {
    if (f.TrayIcon1) f.TrayIcon1->setToolTip(TForm1::plainToolTip(hint));
}

QString fixPlayPath(TForm1& f) {
    return f.DataFolder() + "fixplay.tmp";
}
}  // namespace

void BitmapOnSB14(TForm1& f) {
    loadLogo(f, 14, false);
}
void BitmapOnSB16(TForm1& f) {
    loadLogo(f, 16, false);
}

void NewFontColor(TForm1& f) {
    const int a = f.ActiveStation;
    if (!isLogoButton(a)) return;
    if (captionEmpty(f, a)) loadLogo(f, a, true);
    setColour(button(f, a), TForm1::ActiveColour);
}

void ComBackFontColor(TForm1& f) {
    const int a = f.ActiveStation;
    if (!isLogoButton(a)) return;
    QToolButton* b = button(f, a);
    if (b && !b->isChecked()) loadLogo(f, a, false);
    setColour(b, normalColour());
}

void releaseActiveButton(TForm1& f) {
    const int a = f.ActiveStation;
    QToolButton* b = button(f, a);
    if (!b) return;
    setColour(b, normalColour());
    b->setChecked(false);
    if (isLogoButton(a) && captionEmpty(f, a)) loadLogo(f, a, false);
}

void SpeedButton0Click(TForm1& f, int index) {
    QToolButton* b = button(f, index);
    if (!b) return;
    PlaybackState& s = pb(f);
    // 1. A connection attempt is under way: undo the click.
    if (f.ConnectInProgress) {
        b->setChecked(false);
        if (QToolButton* active = button(f, f.ActiveStation)) active->setChecked(true);
        b->clearFocus();
        traceDisplay("Refused", QString::number(index));
        return;
    }
    if (!f.OutputActive && f.Timer7) f.Timer7->stop();
    f.StationJustStarted = true;
    if (index == f.ActiveStation) f.AutoMuted = 0;
    if (f.NothingPlayedYet) {
        s.TitleStartTime = QDateTime::currentDateTime();
        f.NothingPlayedYet = false;
    }
    if (QToolButton* active = button(f, f.ActiveStation)) {
        setColour(active, normalColour());
        if (isLogoButton(f.ActiveStation) && captionEmpty(f, f.ActiveStation))
            loadLogo(f, f.ActiveStation, false);
    }
    setTrayHint(f, f.ProductName);
    BASS_StreamFree(f.StreamHandle.load());
    if (f.Timer5) f.Timer5->stop();
    s.Bitrate = 0;
    s.StatusLine.clear();
    if (panelCaption(f).left(8) == QStringLiteral("Битрейт:")) setPanelCaption(f, QString());

    if (b->isChecked()) {
        // One group: at most one button down.
        for (int i = 0; i < 20; ++i)
            if (i != index && button(f, i) && button(f, i)->isChecked())
                button(f, i)->setChecked(false);
        f.ConnectInProgress = true;
        if (f.Timer7) f.Timer7->stop();
        setColour(b, TForm1::ActiveColour);
        f.ActiveStation = index;
        NewFontColor(f);
        f.StationName = s.StationTable[static_cast<size_t>(index)].name;
        setTrayHint(f, f.StationName);
        traceDisplay("Station", QString::number(index));
        SelectWave(f);
    } else {
        traceDisplay("Stop", QString::number(index));
        if (f.OutputActive && f.Timer7) f.Timer7->start();
    }
    SilentFix(f);
    f.SetExit();
    b->clearFocus();
}

void play(TForm1& f) {
    PlaybackState& s = pb(f);
    f.StationJustStarted = true;
    s.TitleStartTime = QDateTime::currentDateTime();
    f.NothingPlayedYet = false;
    setTrayHint(f, f.ProductName);
    BASS_StreamFree(f.StreamHandle.load());
    if (f.Timer5) f.Timer5->stop();
    NewFontColor(f);
    setTrayHint(f, f.StationName);
    SelectWave(f);
    SilentFix(f);
    f.SetExit();
}

void playSB(TForm1& f) {
    const int st = f.StartStation;
    QToolButton* b = button(f, st);
    if (!b) return;  // the marker or the settings named no button: nothing starts
    f.ConnectInProgress = true;
    for (int i = 0; i < 20; ++i)
        if (button(f, i)) button(f, i)->setChecked(i == st);
    setColour(b, TForm1::ActiveColour);
    if (captionEmpty(f, st) && isLogoButton(st)) loadLogo(f, st, false);
    f.ActiveStation = st;
    f.StationName = pb(f).StationTable[static_cast<size_t>(st)].name;
    play(f);
}

int ReadBtnPlay(TForm1& f) {
    QFile file(fixPlayPath(f));
    if (!file.open(QIODevice::ReadOnly)) return -1;  // no button: nothing starts
    const int station = parseFixPlay(file.readLine(64));
    file.close();
    file.remove();
    return station;
}

void WriteBtnPlay(TForm1& f) {
    QFile file(fixPlayPath(f));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write(fixPlayText(f.ActiveStation));
}

void ReadCfgStBtn(TForm1& f) {
    PlaybackState& s = pb(f);
    const QString dir = f.DataFolder() + "StationsBtn/";
    for (int i = 0; i < 20; ++i) {
        QFile file(dir + QString::number(i) + ".ini");
        if (!file.open(QIODevice::ReadOnly)) continue;
        // Text after line 3 is ignored; a few kilobytes are plenty for three lines.
        const QByteArray bytes = file.read(64 * 1024);
        const ButtonFile bf = parseButtonFile(bytes, i, f.Settings.LengthNameStationOnBtn);
        StationRow& row = s.StationTable[static_cast<size_t>(i)];
        row.url = bf.url;
        if (i == 4) continue;
        row.caption = bf.caption;
        row.name = bf.name;
    }
    applyStationCaptions(f);
}

void applyStationCaptions(TForm1& f) {
    PlaybackState& s = pb(f);
    for (int i = 0; i < 20; ++i) {
        QToolButton* b = button(f, i);
        if (!b) continue;
        const StationRow& row = s.StationTable[static_cast<size_t>(i)];
        b->setText(row.caption);
        TForm1::setHint(b, hoverHint(row), false);
        if (isLogoButton(i)) {
            // A logo only while the caption is empty.
            if (row.caption.isEmpty()) {
                b->setToolButtonStyle(Qt::ToolButtonIconOnly);
                loadLogo(f, i, false);
            } else {
                b->setToolButtonStyle(Qt::ToolButtonTextOnly);
                b->setIcon(QIcon());
            }
        }
    }
}

void SpeedButton0MouseMove(TForm1& f, int index) {
    QToolButton* b = button(f, index);
    if (!b) return;
    const QString hint = hoverHint(pb(f).StationTable[static_cast<size_t>(index)]);
    TForm1::setHint(b, hint, false);
    if (isLogoButton(index)) {
        if (b->isChecked()) return;
        if (b->text().isEmpty()) loadLogo(f, index, true);
        setColour(b, TForm1::ActiveColour);
        return;
    }
    if (!b->isChecked()) setColour(b, TForm1::ActiveColour);
}

void SpeedButton0MouseLeave(TForm1& f, int index) {
    QToolButton* b = button(f, index);
    if (!b || b->isChecked()) return;
    if (isLogoButton(index) && b->text().isEmpty()) loadLogo(f, index, false);
    setColour(b, normalColour());
}
