/*
 * Drives the twenty station buttons of MainWindow: clicks, hover and leave, start-up play, the
 * per-button files and the fixplay.tmp marker. The selection is at most one checked button plus
 * f.activeStation. The active button is drawn in ActiveColour, and buttons 14 and 16 show a logo
 * from stationLogos only while their caption is empty, switching to the highlighted image when
 * active or hovered. A click that checks a button sets connectInProgress and calls
 * connectSelectedStation; while that flag stays set, further clicks are undone.
 */
#include "stations/station_buttons.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include "app/main_window.h"
#include "playback/display_trace.h"
#include "playback/hooks.h"
#include "playback/playback.h"
#include "titles/player_notification.h"

namespace {
// Indices outside 0..19, such as -1 from an empty marker, give nullptr, so callers that check the
// result do nothing for them.
QToolButton* button(MainWindow& f, int i) {
    return (i >= 0 && i < 20) ? f.stationButtons[static_cast<size_t>(i)] : nullptr;
}

// Taken from the application palette, so a reset follows the current palette rather than whatever
// the button had before.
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

// Logo of button 14 (images 0, 1) or 16 (images 2, 3) of stationLogos.
void loadLogo(MainWindow& f, int i, bool highlighted) {
    QToolButton* b = button(f, i);
    if (!b || !isLogoButton(i)) return;
    // For example, button 16 highlighted gives 2 + 1 = 3; when stationLogos has no such image, the
    // icon is cleared.
    const int image = (i == 14 ? 0 : 2) + (highlighted ? 1 : 0);
    b->setIcon(f.stationLogos.size() > image ? f.stationLogos[image] : QIcon());
}

bool captionEmpty(MainWindow& f, int i) {
    QToolButton* b = button(f, i);
    return b && b->text().isEmpty();
}

void setTrayHint(MainWindow& f, const QString& hint) {
    if (f.trayIcon) f.trayIcon->setToolTip(MainWindow::plainToolTip(hint));
}

QString fixPlayPath(MainWindow& f) {
    return f.dataFolder() + "fixplay.tmp";
}
}  // namespace

void showLogoOnButton14(MainWindow& f) {
    loadLogo(f, 14, false);
}
void showLogoOnButton16(MainWindow& f) {
    loadLogo(f, 16, false);
}

void highlightActiveButton(MainWindow& f) {
    const int a = f.activeStation;
    if (!isLogoButton(a)) return;
    // A captioned logo button only changes colour. Buttons other than 14 and 16 are left alone
    // here; their colour is set by the callers.
    if (captionEmpty(f, a)) loadLogo(f, a, true);
    setColour(button(f, a), MainWindow::ActiveColour);
}

void unhighlightActiveButton(MainWindow& f) {
    const int a = f.activeStation;
    if (!isLogoButton(a)) return;
    QToolButton* b = button(f, a);
    // A button that is still down keeps its highlighted logo.
    if (b && !b->isChecked()) loadLogo(f, a, false);
    setColour(b, normalColour());
}

void releaseActiveButton(MainWindow& f) {
    const int a = f.activeStation;
    QToolButton* b = button(f, a);
    if (!b) return;
    setColour(b, normalColour());
    b->setChecked(false);
    if (isLogoButton(a) && captionEmpty(f, a)) loadLogo(f, a, false);
}

// The button's down state has already been toggled, so isChecked() tells whether this click
// pressed or released it.
void onStationButtonClicked(MainWindow& f, int index) {
    QToolButton* b = button(f, index);
    if (!b) return;
    PlaybackState& s = pb(f);
    // 1. A connection attempt is under way: undo the click.
    if (f.connectInProgress) {
        b->setChecked(false);
        // Puts the active station's button back down; this also covers a click on the active
        // button itself.
        if (QToolButton* active = button(f, f.activeStation)) active->setChecked(true);
        b->clearFocus();
        traceDisplay("Refused", QString::number(index));
        return;
    }
    if (!f.outputActive && f.outputReleaseDelay) f.outputReleaseDelay->stop();
    f.stationJustStarted = true;
    // A click on the station already active resets autoMuted.
    if (index == f.activeStation) f.autoMuted = 0;
    if (f.nothingPlayedYetFlag) {
        s.TitleStartTime = QDateTime::currentDateTime();
        f.nothingPlayedYetFlag = false;
    }
    if (QToolButton* active = button(f, f.activeStation)) {
        setColour(active, normalColour());
        if (isLogoButton(f.activeStation) && captionEmpty(f, f.activeStation))
            loadLogo(f, f.activeStation, false);
    }
    setTrayHint(f, f.ProductName);
    // Freed on both paths, so releasing the button also stops the stream.
    BASS_StreamFree(f.streamHandle.load());
    if (f.noteCaptionShuffle) f.noteCaptionShuffle->stop();
    s.Bitrate = 0;
    s.StatusLine.clear();
    // The bitrate caption is cleared because Bitrate was just set to 0; other panel captions stay.
    if (panelCaption(f).left(8) == QStringLiteral("Битрейт:")) setPanelCaption(f, QString());

    if (b->isChecked()) {
        // One group: at most one button down.
        for (int i = 0; i < 20; ++i)
            if (i != index && button(f, i) && button(f, i)->isChecked())
                button(f, i)->setChecked(false);
        // Set before connecting, so clicks arriving during the connection attempt are refused by
        // step 1.
        f.connectInProgress = true;
        if (f.outputReleaseDelay) f.outputReleaseDelay->stop();
        setColour(b, MainWindow::ActiveColour);
        f.activeStation = index;
        highlightActiveButton(f);
        f.stationName = s.StationTable[static_cast<size_t>(index)].name;
        setTrayHint(f, f.stationName);
        traceDisplay("Station", QString::number(index));
        connectSelectedStation(f);
    } else {
        traceDisplay("Stop", QString::number(index));
        // On release, the output release delay is restarted only while output is active.
        if (f.outputActive && f.outputReleaseDelay) f.outputReleaseDelay->start();
    }
    showIdleDisplay(f);
    f.switchToExitCommand();
    b->clearFocus();
}

void play(MainWindow& f) {
    PlaybackState& s = pb(f);
    f.stationJustStarted = true;
    s.TitleStartTime = QDateTime::currentDateTime();
    f.nothingPlayedYetFlag = false;
    setTrayHint(f, f.ProductName);
    BASS_StreamFree(f.streamHandle.load());
    if (f.noteCaptionShuffle) f.noteCaptionShuffle->stop();
    highlightActiveButton(f);
    setTrayHint(f, f.stationName);
    connectSelectedStation(f);
    showIdleDisplay(f);
    f.switchToExitCommand();
}

void pressAndPlayStartStation(MainWindow& f) {
    const int st = f.startStation;
    QToolButton* b = button(f, st);
    if (!b) return;  // the marker or the settings named no button: nothing starts
    // Unlike a click, the start button's down state is set here directly, every other button is
    // put up, and play() does the rest.
    f.connectInProgress = true;
    for (int i = 0; i < 20; ++i)
        if (button(f, i)) button(f, i)->setChecked(i == st);
    setColour(b, MainWindow::ActiveColour);
    if (captionEmpty(f, st) && isLogoButton(st)) loadLogo(f, st, false);
    f.activeStation = st;
    f.stationName = pb(f).StationTable[static_cast<size_t>(st)].name;
    play(f);
}

int takeResumeMarker(MainWindow& f) {
    QFile file(fixPlayPath(f));
    if (!file.open(QIODevice::ReadOnly)) return -1;  // no button: nothing starts
    const int station = parseFixPlay(file.readLine(64));
    file.close();
    // Removed even when parseFixPlay finds no station, so a bad marker is not read again on the
    // next start.
    file.remove();
    return station;
}

void writeResumeMarker(MainWindow& f) {
    QFile file(fixPlayPath(f));
    // When the file cannot be opened, no marker is written and nothing is reported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write(fixPlayText(f.activeStation));
}

void readButtonFiles(MainWindow& f) {
    PlaybackState& s = pb(f);
    const QString dir = f.dataFolder() + "StationsBtn/";
    for (int i = 0; i < 20; ++i) {
        QFile file(dir + QString::number(i) + ".ini");
        if (!file.open(QIODevice::ReadOnly)) continue;
        // Text after line 3 is ignored; a few kilobytes are plenty for three lines.
        const QByteArray bytes = file.read(64 * 1024);
        const ButtonFile bf = parseButtonFile(bytes, i, f.Settings.LengthNameStationOnBtn);
        StationRow& row = s.StationTable[static_cast<size_t>(i)];
        row.url = bf.url;
        // Button 4 takes only the link from its file; its caption and name keep the table's
        // values.
        if (i == 4) continue;
        row.caption = bf.caption;
        row.name = bf.name;
    }
    // Captions reach the buttons once, after every file has been read.
    applyStationCaptions(f);
}

void applyStationCaptions(MainWindow& f) {
    PlaybackState& s = pb(f);
    for (int i = 0; i < 20; ++i) {
        QToolButton* b = button(f, i);
        if (!b) continue;
        const StationRow& row = s.StationTable[static_cast<size_t>(i)];
        b->setText(row.caption);
        MainWindow::setHint(b, hoverHint(row), false);
        // The style switch keeps a stale icon from showing next to a caption.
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

void onStationButtonHovered(MainWindow& f, int index) {
    QToolButton* b = button(f, index);
    if (!b) return;
    const QString hint = hoverHint(pb(f).StationTable[static_cast<size_t>(index)]);
    MainWindow::setHint(b, hint, false);
    if (isLogoButton(index)) {
        // A button that is down keeps its look on hover; only its hint is refreshed.
        if (b->isChecked()) return;
        if (b->text().isEmpty()) loadLogo(f, index, true);
        setColour(b, MainWindow::ActiveColour);
        return;
    }
    if (!b->isChecked()) setColour(b, MainWindow::ActiveColour);
}

void onStationButtonLeft(MainWindow& f, int index) {
    QToolButton* b = button(f, index);
    // Down buttons are skipped, so the active button keeps its colour and logo when the mouse
    // leaves.
    if (!b || b->isChecked()) return;
    if (isLogoButton(index) && b->text().isEmpty()) loadLogo(f, index, false);
    setColour(b, normalColour());
}
