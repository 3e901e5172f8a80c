#include "titles/player_notification.h"

#include <QMessageBox>
#include <QTextCursor>

#include "app/tform1.h"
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

void setMemo(TForm1& f, const QString& text) {
    if (!f.Memo1) return;
    f.Memo1->setPlainText(shown(text));
    traceDisplay("Memo1", f.Memo1->toPlainText());
}
QString memoText(TForm1& f) {
    return f.Memo1 ? f.Memo1->toPlainText() : QString();
}

void setLabel(QLabel* l, const char* name, const QString& text) {
    if (!l) return;
    l->setText(shown(text));
    traceDisplay(QString::fromLatin1(name), l->text());
}
QString labelText(QLabel* l) {
    return l ? l->text() : QString();
}

void refreshTrayHint(TForm1& f) {
    if (!f.TrayIcon1) return;
    f.IsExcludedTitle = hook::IsExcludedTitle(f);
    f.TrayIcon1->setToolTip(
        TForm1::plainToolTip(f.IsExcludedTitle ? f.StationName : labelText(f.Label3)));
}

void connectionFailed(TForm1& f, int code) {
    QString text = connectErrorText(code);
    if (code == BASS_ERROR_BUFLOST) f.restart();
    pb(f).StatusLine.clear();
    SilentFix(f);
    QMessageBox box(QMessageBox::Warning, QStringLiteral(" Ошибка подключения"), text,
                    QMessageBox::Ok, &f);
    traceDisplay("ErrorBox", text);
    box.exec();
    stopTrayAnimation(f);
    if (f.OutputActive && f.Timer7) f.Timer7->start();
    releaseActiveButton(f);
    traceDisplay("Released", QString::number(f.ActiveStation));
    f.ConnectInProgress = false;
    f.Focus();
}

void titleArrived(TForm1& f, const QByteArray& bytes) {
    setLabel(f.Label3, "Label3", decodeStreamText(bytes, f.TitleAnsi));
    f.TrackTitle = labelText(f.Label3);
    const QString station =
        (f.StationName == pb(f).StationTable[4].name) ? labelText(f.Label4) : f.StationName;
    if (f.Memo1) f.Memo1->setEnabled(true);
    setMemo(f, f.TrackTitle + "\r\n" + station);
    // Repeat detection; a new title gets its history entry and restarts the play time.
    if (hook::RecordTitle(f, station)) pb(f).TitleStartTime = QDateTime::currentDateTime();
    hook::checkreklama(f);
    f.StationJustStarted = false;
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
            return "Причина не установлена\r\n(код ошибки: " + QString::number(code) + ")";
    }
}

void PlayerNotification(TForm1& f, int code, long long value, const QByteArray& text) {
    switch (code) {
        case PN_Connecting:
            if (f.Memo1) f.Memo1->setEnabled(true);
            setLabel(f.Label4, "Label4", TForm1::TuningText + "\r\n" + f.StationName);
            setLabel(f.Label3, "Label3", QString());
            setMemo(f, TForm1::TuningText + "\r\n" + f.StationName);
            break;
        case PN_Error:
            connectionFailed(f, static_cast<int>(value));
            break;
        case PN_Buffering: {
            if (f.Memo1) f.Memo1->setEnabled(true);
            const QString t = QString::asprintf("Буферизация ... %d%%", static_cast<int>(value));
            setLabel(f.Label4, "Label4", t);
            setMemo(f, t);
            if (f.N[1] && f.N[1]->text() == QStringLiteral("Выход")) f.SetOff();
            break;
        }
        case PN_StationName:
            setLabel(f.Label4, "Label4", decodeStreamText(text, f.StationAnsi));
            if (f.StationName == QStringLiteral("Вести FM"))
                setLabel(f.Label4, "Label4",
                         QStringLiteral("ВЕСТИ FM\r\nМосква 97,6 МГц, Санкт-Петербург 89,3 МГц"));
            break;
        case PN_Title:
            titleArrived(f, text);
            break;
        default:
            break;
    }
    refreshTrayHint(f);
    bufferingFollowUp(f);
}

void bufferingFollowUp(TForm1& f) {
    if (!memoText(f).startsWith(QStringLiteral("Буферизация ..."))) return;
    pb(f).TitleStartTime = QDateTime::currentDateTime();
    QString t = labelText(f.Label4);
    if (t.startsWith(' ')) t.remove(0, 1);
    f.TrackTitle = t;
    setMemo(f, t);
    if (f.BitBtn1) f.BitBtn1->setEnabled(false);
    hook::checkreklama(f);
}

void setStationDisplay(TForm1& f, const QString& text) {
    setLabel(f.Label4, "Label4", text);
}

void SilentFix(TForm1& f) {
    setLabel(f.Label3, "Label3", QString());
    setLabel(f.Label4, "Label4", TForm1::SilenceText);
    setMemo(f, "\r\n\r\n" + QString(28, ' ') + TForm1::SilenceText);
    if (f.Memo1) f.Memo1->setEnabled(false);
    if (f.PaintBox1) f.PaintBox1->setEnabled(false);
    if (f.BitBtn1) f.BitBtn1->setEnabled(false);
    if (f.Timer6) f.Timer6->stop();
    if (f.Timer9) f.Timer9->stop();
    if (f.GroupBox3) f.GroupBox3->setTitle(TForm1::PlayTimePrefix + TForm1::PlayTimeZero + "  ");
}

// ---- Encoding switches (menu "Кодировка") ---------------------------------------------

namespace {
void switchEncoding(TForm1& f, bool station) {
    PlaybackState& s = pb(f);
    s.link->EncodingReconnect = 1;
    bool& switched = station ? s.EncodingSwitchedStation : s.EncodingSwitchedTitle;
    if (switched) return;
    bool& ansi = station ? f.StationAnsi : f.TitleAnsi;
    ansi = !ansi;
    (station ? f.StationEncodingName : f.TitleEncodingName) = encodingName(ansi);
    if (QAction* item = f.N[station ? 21 : 11]) {
        const int image = ansi ? 1 : 0;
        if (f.ImageList2.size() > image) item->setIcon(f.ImageList2[image]);
    }
    if (labelText(f.Label4) != TForm1::SilenceText) SelectWave(f);
    switched = true;
}
}  // namespace

void N11Click(TForm1& f) {
    switchEncoding(f, false);
}
void N21Click(TForm1& f) {
    switchEncoding(f, true);
}
