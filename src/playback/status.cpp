// The buffer slider, the status line in Panel3, the play time in the caption of GroupBox3
// and the once-a-second bitrate and lost-signal check.
#include "app/tform1.h"
#include "playback/display_trace.h"
#include "playback/gui_link.h"
#include "playback/hooks.h"
#include "playback/playback.h"
#include "playback/status_text.h"

namespace {
QLabel* panelLabel(TForm1& f) {
    return f.Panel3Label;
}
}  // namespace

QString panelCaption(TForm1& f) {
    QLabel* l = panelLabel(f);
    return l ? l->text() : QString();
}

void setPanelCaption(TForm1& f, const QString& text) {
    if (QLabel* l = panelLabel(f)) l->setText(text);
}

void TrackBar4Change(TForm1& f) {
    if (!f.TrackBar4) return;
    PlaybackState& s = pb(f);
    const int pos = f.TrackBar4->value();
    if (pos < -99) {
        s.BufferFullFlag = 1;
        f.Settings.PreLoading = 99;
    } else {
        s.BufferFullFlag = 0;
        f.Settings.PreLoading = -pos;
    }
    bufferHint(f);
}

void bufferHint(TForm1& f) {
    if (!f.TrackBar4) return;
    const QString hint = bufferHintText(f.Settings.PreLoading, pb(f).BufferFullFlag == 1);
    TForm1::setHint(f.TrackBar4, hint);
}

void enterFullBuffer(TForm1& f) {
    pb(f).BufferFullFlag = 1;
}

void bitratecalc(TForm1& f) {
    PlaybackState& s = pb(f);
    const HSTREAM h = f.StreamHandle.load();
    s.Bitrate =
        bitrateFromEnd(static_cast<int64_t>(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END)));
    BASS_CHANNELINFO info{};
    if (!BASS_ChannelGetInfo(h, &info)) info = BASS_CHANNELINFO{};  // no stream: zeros
    s.StatusLine = statusLineText(f.streamKind(), info.chans, s.Bitrate, info.freq, info.origres,
                                  f.TitleEncodingName, f.StationEncodingName);
    if (panelCaption(f).contains(QStringLiteral("kbps"))) BitCodInPanel(f);
}

void BitCodInPanel(TForm1& f) {
    QLabel* l = panelLabel(f);
    if (!l) return;
    QFont font(QStringLiteral("MS Sans Serif"));
    if (f.Memo1) {
        const QFont memo = f.Memo1->font();
        if (memo.pointSizeF() > 0)
            font.setPointSizeF(memo.pointSizeF());
        else if (memo.pixelSize() > 0)
            font.setPixelSize(memo.pixelSize());
    }
    l->setFont(font);
    l->setAlignment(Qt::AlignCenter);
    l->setText(pb(f).StatusLine);
    traceDisplay("Status", pb(f).StatusLine);
}

void Timer6Timer(TForm1& f) {
    if (!f.GroupBox3) return;
    f.GroupBox3->setTitle(TForm1::PlayTimePrefix +
                          playTimeText(pb(f).TitleStartTime, QDateTime::currentDateTime()) + "  ");
}

void Timer9Timer(TForm1& f) {
    bitratecalc(f);
    PlaybackState& s = pb(f);
    if (s.Bitrate < 2 && f.N[52] && f.N[52]->isChecked() && s.link->EncodingReconnect == 0)
        f.restart();
}
