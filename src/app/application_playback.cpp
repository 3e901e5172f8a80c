// The station buttons' clicks, the start-up play, and what the player reports turned into
// the station and title displays, the two-line box beside the spectrum, the tray hint and
// the error box of a failed connection.
#include <QMessageBox>

#include "app/application.h"
#include "playback/connection_error.h"
#include "playback/display_trace.h"
#include "playback/stream_title.h"
#include "spectrum/spectrum_analyser.h"
#include "titles/titles_controller.h"
#include "ui/display_texts.h"
#include "ui/tray.h"

using display::SilenceText;
using display::TuningText;

// ---- Displays ----------------------------------------------------------------------------

void Application::showStationText(const QString& text) {
    // Pairs with the check at 314: idleShown_ makes stationOnChanged fire only on a change of
    // state. The first station text after the idle display emits true once, and later texts emit
    // nothing.
    window_->showStationText(text);
    if (idleShown_) {
        idleShown_ = false;
        emit stationOnChanged(true);
    }
    // The trace reads the text back from the window rather than using the argument, so it records
    // what the display actually holds.
    traceDisplay("stationText", window_->stationText());
}

void Application::showTitleText(const QString& text) {
    window_->showTitleText(text);
    traceDisplay("titleText", window_->titleText());
}

void Application::showTitleBox(const QString& text) {
    window_->showTitleBox(text);
    traceDisplay("titleBox", window_->titleBoxText());
}

void Application::showIdleDisplay() {
    showTitleText(QString());
    // This goes to the window directly, not through showStationText, which would clear idleShown_
    // and announce the station as on while the display shows silence.
    window_->showStationText(SilenceText);
    traceDisplay("stationText", window_->stationText());
    if (!idleShown_) {
        idleShown_ = true;
        emit stationOnChanged(false);
    }
    // The two line breaks and 28 spaces place the silence text on the third line of the box,
    // indented.
    showTitleBox("\r\n\r\n" + QString(28, ' ') + SilenceText);
    window_->setTitleBoxEnabled(false);
    window_->setSpectrumEnabled(false);
    window_->setFavouriteEnabled(false);
    player_.stopChecks();
    window_->showPlayTime(display::PlayTimeZero);
}

void Application::stopNoteShuffle() {
    if (spectrum_) spectrum_->noteCaptionShuffle.stop();
}

// ---- Stations ------------------------------------------------------------------------------

void Application::onStationButtonClicked(int index) {
    if (!StationPresets::isButton(index)) return;
    const int active = player_.station();
    // A click that is refused below leaves a pending retry alone; only a click that is carried out
    // ends it.
    if (!player_.isConnecting()) lostSignal_.cancel();  // the user's choice ends any retry
    // A connection attempt is under way: the click is undone.
    if (player_.isConnecting()) {
        window_->setStationButtonDown(index, false);
        // The click has already toggled the buttons, so the clicked one goes back up and the
        // playing one back down.
        if (StationPresets::isButton(active)) window_->setStationButtonDown(active, true);
        window_->releaseStationFocus(index);
        traceDisplay("Refused", QString::number(index));
        return;
    }
    // An output release scheduled by an earlier stop is called off while the output is still open,
    // so the new station can reuse it.
    if (!player_.outputActive()) player_.cancelOutputRelease();
    player_.setStationJustStarted(true);
    // Pressing the playing station's own button again lifts the auto-mute.
    if (index == active) volume_.setAutoMuted(false);
    if (player_.nothingPlayedYet()) {
        player_.restartPlayTime();
        player_.markSomethingPlayed();
    }
    if (StationPresets::isButton(active)) window_->showStationNormal(active);
    tray_->setHint(ProductName);
    player_.freeStream();
    stopNoteShuffle();
    player_.clearStatus();
    // Only a status line beginning with the 8-character bitrate label is cleared; other status
    // text stays.
    if (window_->statusLineText().left(8) == QStringLiteral("Битрейт:")) window_->clearStatusLine();

    // The button's state after the click chooses the case: down means it was just turned on and
    // its station starts; up means the playing station was turned off.
    if (window_->isStationButtonDown(index)) {
        // One group: at most one button down.
        for (int i = 0; i < 20; ++i)
            if (i != index && window_->isStationButtonDown(i))
                window_->setStationButtonDown(i, false);
        // Marking the player as connecting before the connection starts makes further clicks take
        // the refusal branch above until the attempt ends.
        player_.setConnecting(true);
        player_.cancelOutputRelease();
        window_->showStationActive(index);
        player_.setStation(index, stations_.row(index).name);
        window_->highlightStation(index);
        tray_->setHint(player_.stationName());
        traceDisplay("Station", QString::number(index));
        connectSelectedStation();
    } else {
        traceDisplay("Stop", QString::number(index));
        // The output is released later rather than at once; a click that arrives meanwhile cancels
        // the release at 344 or 364.
        player_.scheduleOutputRelease();
    }
    // Both cases end on the idle display. When a station starts, onConnecting then replaces it
    // with the tuning text.
    showIdleDisplay();
    switchToExitCommand();
    window_->releaseStationFocus(index);
}

// Start-up play: presses button startStation and starts its station; startStation outside
// 0..19 starts nothing.
void Application::pressAndPlayStartStation() {
    const int st = startStation;
    if (!StationPresets::isButton(st)) return;  // the marker or the settings named no button
    player_.setConnecting(true);
    // The buttons are set directly, with no click, so onStationButtonClicked does not run and the
    // buttons end with only st down.
    for (int i = 0; i < 20; ++i) window_->setStationButtonDown(i, i == st);
    window_->showStationActive(st);
    window_->showStationLogo(st);
    player_.setStation(st, stations_.row(st).name);
    traceDisplay("Station", QString::number(st));
    playStartStation();
}

void Application::playStartStation() {
    player_.setStationJustStarted(true);
    player_.restartPlayTime();
    player_.markSomethingPlayed();
    tray_->setHint(ProductName);
    player_.freeStream();
    stopNoteShuffle();
    window_->highlightStation(player_.station());
    tray_->setHint(player_.stationName());
    connectSelectedStation();
    showIdleDisplay();
    switchToExitCommand();
}

void Application::connectSelectedStation() {
    // A closed output is opened first. If it cannot be opened, nothing connects.
    if (!player_.outputActive() && !player_.openOutput()) return;
    tray_->stopAnimation();
    const int station = player_.station();
    // The archive button plays its archive's last link.
    if (station == 4) {
        connectArchiveStation();
        return;
    }
    // A station outside the buttons gets an empty link.
    const QByteArray url =
        StationPresets::isButton(station) ? stations_.row(station).url : QByteArray();
    player_.startConnection(url);
}

void Application::switchEncoding(bool station) {
    if (!player_.switchEncoding(station)) return;
    window_->showEncoding(station, station ? player_.stationAnsi() : player_.titleAnsi());
    // While playing, the station reconnects so the stream's texts are decoded again with the new
    // code page.
    if (!isIdle()) connectSelectedStation();
}

// ---- What the player reports -----------------------------------------------------------------

void Application::onConnecting() {
    window_->setTitleBoxEnabled(true);
    showStationText(TuningText + "\r\n" + player_.stationName());
    showTitleText(QString());
    showTitleBox(TuningText + "\r\n" + player_.stationName());
    afterReport();
}

void Application::onConnectionFailed(int code) {
    const QString text = connectErrorText(code);
    // Any retry returns before the error box, so the user sees the box only once retries are done.
    if (isLostBuffer(code)) restartProgram();
    if (retryFailedConnection()) return;
    player_.clearStatusLine();
    showIdleDisplay();
    QMessageBox box(QMessageBox::Warning, QStringLiteral(" Ошибка подключения"), text,
                    QMessageBox::Ok, window_.get());
    traceDisplay("ErrorBox", text);
    // exec() blocks until the user closes the box; the button release and the output release below
    // happen only after that.
    box.exec();
    tray_->stopAnimation();
    player_.scheduleOutputRelease();
    const int active = player_.station();
    window_->showStationNormal(active);
    // The failed station's button goes up, so the window shows nothing as playing.
    window_->setStationButtonDown(active, false);
    traceDisplay("Released", QString::number(active));
    player_.setConnecting(false);
    window_->bringToFrontUnfocused();
    afterReport();
}

void Application::onBufferingProgress(int percent) {
    window_->setTitleBoxEnabled(true);
    // For example, 45 gives "Буферизация ... 45%". bufferingFollowUp recognises that prefix at
    // 528.
    const QString t = QString::asprintf("Буферизация ... %d%%", percent);
    showStationText(t);
    showTitleBox(t);
    // Once buffering reports progress, the exit/stop command becomes the stop form.
    if (exitOrStopShowsExit()) switchToStopCommand();
    afterReport();
}

void Application::onBufferingComplete() {
    showStationText(player_.stationName());
    tray_->startAnimation();
    window_->setFavouriteEnabled(true);
    // The volume takes the radio slider's position once the stream is playing.
    volume_.takeRadioSliderPosition(window_->radioVolumePosition());
}

void Application::onStationNameReceived(const QByteArray& name) {
    showStationText(decodeStreamText(name, player_.stationAnsi()));
    // For this one station name, the decoded text is replaced with a fixed two-line text.
    if (player_.stationName() == QStringLiteral("Вести FM"))
        showStationText(QStringLiteral("ВЕСТИ FM\r\nМосква 97,6 МГц, Санкт-Петербург 89,3 МГц"));
    afterReport();
}

void Application::onTitleReceived(const QByteArray& title) {
    showTitleText(decodeStreamText(title, player_.titleAnsi()));
    // The track title is read back from the window, so it matches what the title display shows
    // after decoding.
    player_.setTrackTitle(window_->titleText());
    // A station of the archive button is named by what its stream calls itself.
    const QString station = player_.stationName() == stations_.row(4).name ? window_->stationText()
                                                                           : player_.stationName();
    window_->setTitleBoxEnabled(true);
    showTitleBox(player_.trackTitle() + "\r\n" + station);
    // Repeat detection; a new title gets its history entry and restarts the play time.
    const bool recorded = titles_ && titles_->RecordTitle(station);
    if (recorded) player_.restartPlayTime();
    if (titles_) titles_->applyAutoMute();
    player_.setStationJustStarted(false);
    // This comes after applyAutoMute, so announceTitle sees whether this very title has just been
    // auto-muted and stays silent if so.
    if (recorded) announceTitle(station);
    afterReport();
}

void Application::onStreamReady() {
    if (settings.RandInfo == 4 && spectrum_) spectrum_->noteCaptionShuffle.start();
    window_->setSpectrumEnabled(true);
}

void Application::onConnectionFinished() {
    // Buffering never completed, or the radio was stopped meanwhile: the idle display.
    if (!tray_->isAnimating()) {
        showIdleDisplay();
        switchToExitCommand();
        stopNoteShuffle();
    }
    bufferingFollowUp();
    traceDisplay("Playing", QString());
}

void Application::onStatusLineChanged(const QString& line, bool mustShow) {
    // Unless mustShow is set, a new line replaces only a status line that already shows a bitrate
    // in kbps.
    if (!mustShow && !window_->statusLineText().contains(QStringLiteral("kbps"))) return;
    window_->showStatusLine(line);
    traceDisplay("Status", line);
}

void Application::afterReport() {
    // The tray hint shows the station name while the title is excluded, and the title otherwise.
    tray_->setHint(isExcludedTitle() ? player_.stationName() : window_->titleText());
    bufferingFollowUp();
}

// While the box shows the buffering text, the title follows the station text.
void Application::bufferingFollowUp() {
    if (!window_->titleBoxText().startsWith(QStringLiteral("Буферизация ..."))) return;
    player_.restartPlayTime();
    QString t = window_->stationText();
    // A single leading space is dropped, so " Radio" becomes "Radio".
    if (t.startsWith(' ')) t.remove(0, 1);
    player_.setTrackTitle(t);
    showTitleBox(t);
    window_->setFavouriteEnabled(false);
    if (titles_) titles_->applyAutoMute();
}
