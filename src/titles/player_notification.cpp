/*
 * Turns player notifications into what the main window shows: the station label, the title label,
 * the two-line title box and the tray tooltip, plus the modal error box of a failed connection and
 * the idle display after it. PlayerNotification dispatches on the code, then refreshes the tray
 * hint and runs bufferingFollowUp, so every notification passes through both, even one with no
 * case of its own. Texts arrive with CR LF breaks and are shown with LF, and each widget write is
 * echoed to traceDisplay. The encoding switches flip the ANSI/UTF-8 choice for titles or station
 * names and reconnect unless the idle display is showing.
 */
#include "titles/player_notification.h"

#include <QMessageBox>
#include <QTextCursor>

#include "app/main_window.h"
#include "playback/display_trace.h"
#include "playback/gui_link.h"
#include "playback/hooks.h"
#include "playback/playback.h"
#include "stations/station_buttons.h"
#include "titles/stream_title.h"

namespace {
// The texts break lines with CR LF; the widgets get LF alone.
QString shown(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void setMemo(MainWindow& f, const QString& text) {
    // Every helper checks its widget pointer, so calls made before the widget exists do nothing,
    // and memoText then reads as an empty string.
    if (!f.titleBox) return;
    f.titleBox->setPlainText(shown(text));
    // Traces the text read back from the widget, that is, after CR LF has become LF.
    traceDisplay("titleBox", f.titleBox->toPlainText());
}
QString memoText(MainWindow& f) {
    return f.titleBox ? f.titleBox->toPlainText() : QString();
}

void setLabel(QLabel* l, const char* name, const QString& text) {
    if (!l) return;
    l->setText(shown(text));
    traceDisplay(QString::fromLatin1(name), l->text());
}
QString labelText(QLabel* l) {
    return l ? l->text() : QString();
}

void refreshTrayHint(MainWindow& f) {
    if (!f.trayIcon) return;
    // The exclusion result is stored on the window as well; an excluded title makes the tooltip
    // show the station name in place of the title label.
    f.IsExcludedTitle = hook::IsExcludedTitle(f);
    f.trayIcon->setToolTip(
        MainWindow::plainToolTip(f.IsExcludedTitle ? f.stationName : labelText(f.titleText)));
}

void connectionFailed(MainWindow& f, int code) {
    // The text is taken first; for a lost buffer the program restart is requested before the
    // display is reset and the box is shown.
    QString text = connectErrorText(code);
    if (code == BASS_ERROR_BUFLOST) f.restartProgram();
    pb(f).StatusLine.clear();
    showIdleDisplay(f);
    // exec() blocks until the box is closed, so the tray animation, output release and button
    // release below happen only after the user confirms.
    QMessageBox box(QMessageBox::Warning, QStringLiteral(" Ошибка подключения"), text,
                    QMessageBox::Ok, &f);
    traceDisplay("ErrorBox", text);
    box.exec();
    stopTrayAnimation(f);
    // The output is released through a delay timer rather than at once, and only while output is
    // active.
    if (f.outputActive && f.outputReleaseDelay) f.outputReleaseDelay->start();
    releaseActiveButton(f);
    traceDisplay("Released", QString::number(f.activeStation));
    // Cleared last, after the button release.
    f.connectInProgress = false;
    f.bringToFrontUnfocused();
}

void titleArrived(MainWindow& f, const QByteArray& bytes) {
    setLabel(f.titleText, "titleText", decodeStreamText(bytes, f.titleAnsi));
    f.trackTitle = labelText(f.titleText);
    // For the station whose name matches table entry 4, the text the stationText label shows
    // replaces the window's station name.
    const QString station =
        (f.stationName == pb(f).StationTable[4].name) ? labelText(f.stationText) : f.stationName;
    if (f.titleBox) f.titleBox->setEnabled(true);
    // Two lines, title then station; shown() turns the CR LF into LF.
    setMemo(f, f.trackTitle + "\r\n" + station);
    // Repeat detection; a new title gets its history entry and restarts the play time.
    if (hook::RecordTitle(f, station)) pb(f).TitleStartTime = QDateTime::currentDateTime();
    hook::applyAutoMute(f);
    // Cleared after the auto-mute step, so that step still sees the flag as it was.
    f.stationJustStarted = false;
}
}  // namespace

QString connectErrorText(int code) {
    switch (code) {
        case BASS_ERROR_FILEOPEN:
            return QStringLiteral(
                "Возможные причины:\r\n- Радиостанция не в эфире\r\n- Радиостанция "
                "сменила адрес\r\n- Отсутствует подключение к Интернету");
        case BASS_ERROR_HANDLE:
            return QStringLiteral("Ссылка на радиостанцию\r\nнедействительна!");
        case BASS_ERROR_ILLPARAM:
            return QStringLiteral("Недопустимый формат\r\nрадиостанции!");
        case BASS_ERROR_NONET:
            return QStringLiteral("Отсутствует подключение к сети");
        case BASS_ERROR_TIMEOUT:
            return QStringLiteral("Время ожидания истекло,\r\nпопробуйте еще раз или позже");
        case BASS_ERROR_FILEFORM:
            return QStringLiteral("Данный формат\r\nне поддерживается");
        default:
            // Unknown codes keep their number; for example, code 99 gives "Причина не установлена"
            // and "(код ошибки: 99)" on the next line.
            return "Причина не установлена\r\n(код ошибки: " + QString::number(code) + ")";
    }
}

void PlayerNotification(MainWindow& f, int code, long long value, const QByteArray& text) {
    switch (code) {
        case PN_Connecting:
            // Enabled here because the idle display disables the box.
            if (f.titleBox) f.titleBox->setEnabled(true);
            setLabel(f.stationText, "stationText", MainWindow::TuningText + "\r\n" + f.stationName);
            setLabel(f.titleText, "titleText", QString());
            setMemo(f, MainWindow::TuningText + "\r\n" + f.stationName);
            break;
        case PN_Error:
            connectionFailed(f, static_cast<int>(value));
            break;
        case PN_Buffering: {
            if (f.titleBox) f.titleBox->setEnabled(true);
            // value is a percent, so 45 gives "Буферизация ... 45%"; %% prints one percent sign.
            const QString t = QString::asprintf("Буферизация ... %d%%", static_cast<int>(value));
            setLabel(f.stationText, "stationText", t);
            setMemo(f, t);
            // Switches to the stop command only while the action still reads "Выход".
            if (f.quitOrStopAction && f.quitOrStopAction->text() == QStringLiteral("Выход"))
                f.switchToStopCommand();
            break;
        }
        case PN_StationName:
            setLabel(f.stationText, "stationText", decodeStreamText(text, f.stationAnsi));
            // One station name gets a fixed two-line text in place of the decoded header.
            if (f.stationName == QStringLiteral("Вести FM"))
                setLabel(f.stationText, "stationText",
                         QStringLiteral("ВЕСТИ FM\r\nМосква 97,6 МГц, Санкт-Петербург 89,3 МГц"));
            break;
        case PN_Title:
            titleArrived(f, text);
            break;
        default:
            break;
    }
    // Runs for every code, including PN_Headers and unknown ones.
    refreshTrayHint(f);
    bufferingFollowUp(f);
}

void bufferingFollowUp(MainWindow& f) {
    // Acts only while the box still starts with the buffering text; once a title has been written
    // there, this returns at once.
    if (!memoText(f).startsWith(QStringLiteral("Буферизация ..."))) return;
    pb(f).TitleStartTime = QDateTime::currentDateTime();
    QString t = labelText(f.stationText);
    // One leading blank of the label text is dropped.
    if (t.startsWith(' ')) t.remove(0, 1);
    f.trackTitle = t;
    setMemo(f, t);
    if (f.favouriteButton) f.favouriteButton->setEnabled(false);
    hook::applyAutoMute(f);
}

void setStationDisplay(MainWindow& f, const QString& text) {
    setLabel(f.stationText, "stationText", text);
}

void showIdleDisplay(MainWindow& f) {
    setLabel(f.titleText, "titleText", QString());
    setLabel(f.stationText, "stationText", MainWindow::SilenceText);
    // Two empty lines and 28 blanks place the silence text lower and further right in the box.
    setMemo(f, "\r\n\r\n" + QString(28, ' ') + MainWindow::SilenceText);
    if (f.titleBox) f.titleBox->setEnabled(false);
    if (f.spectrumBox) f.spectrumBox->setEnabled(false);
    if (f.favouriteButton) f.favouriteButton->setEnabled(false);
    if (f.playTimeTick) f.playTimeTick->stop();
    if (f.bitrateCheck) f.bitrateCheck->stop();
    if (f.spectrumViewGroup)
        f.spectrumViewGroup->setTitle(MainWindow::PlayTimePrefix + MainWindow::PlayTimeZero + "  ");
}

// ---- Encoding switches (menu "Кодировка") ---------------------------------------------

namespace {
void switchEncoding(MainWindow& f, bool station) {
    PlaybackState& s = pb(f);
    // Set on every call, even when the switch itself is refused below.
    s.link->EncodingReconnect = 1;
    bool& switched = station ? s.EncodingSwitchedStation : s.EncodingSwitchedTitle;
    // While the flag for this kind is set, further calls return here and nothing is toggled.
    if (switched) return;
    bool& ansi = station ? f.stationAnsi : f.titleAnsi;
    ansi = !ansi;
    (station ? f.stationEncodingName : f.titleEncodingName) = encodingName(ansi);
    if (QAction* item = station ? f.switchStationEncodingAction : f.switchTitleEncodingAction) {
        const int image = ansi ? 1 : 0;
        // Icon 1 marks ANSI and icon 0 marks UTF-8; this is skipped when the icon list is too
        // short.
        if (f.menuIcons.size() > image) item->setIcon(f.menuIcons[image]);
    }
    // Reconnects unless the idle display is showing, so the stream is read again with the new
    // encoding.
    if (labelText(f.stationText) != MainWindow::SilenceText) connectSelectedStation(f);
    // Set only after the reconnect call.
    switched = true;
}
}  // namespace

void switchTitleEncoding(MainWindow& f) {
    switchEncoding(f, false);
}
void switchStationEncoding(MainWindow& f) {
    switchEncoding(f, true);
}
