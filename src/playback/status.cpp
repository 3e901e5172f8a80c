// The buffer slider, the status line in statusLine, the play time in the caption of
// spectrumViewGroup and the once-a-second bitrate and lost-signal check.
#include "app/main_window.h"
#include "playback/display_trace.h"
#include "playback/gui_link.h"
#include "playback/hooks.h"
#include "playback/playback.h"
#include "playback/status_text.h"

namespace {
// Can be null; every caller checks before using it.
QLabel* panelLabel(MainWindow& f) {
    return f.statusLineText;
}
}  // namespace

QString panelCaption(MainWindow& f) {
    QLabel* l = panelLabel(f);
    return l ? l->text() : QString();
}

void setPanelCaption(MainWindow& f, const QString& text) {
    if (QLabel* l = panelLabel(f)) l->setText(text);
}

// The slider runs over negative values and the percentage is its negation, so position -50 gives
// PreLoading 50. Any position below -99 switches to the full buffer and stores 99. The hint is
// built last because it reads both the flag and PreLoading.
void onBufferSliderChanged(MainWindow& f) {
    if (!f.bufferSlider) return;
    PlaybackState& s = pb(f);
    const int pos = f.bufferSlider->value();
    if (pos < -99) {
        s.BufferFullFlag = 1;
        f.Settings.PreLoading = 99;
    } else {
        s.BufferFullFlag = 0;
        f.Settings.PreLoading = -pos;
    }
    updateBufferHint(f);
}

void updateBufferHint(MainWindow& f) {
    if (!f.bufferSlider) return;
    const QString hint = bufferHintText(f.Settings.PreLoading, pb(f).BufferFullFlag == 1);
    MainWindow::setHint(f.bufferSlider, hint);
}

void enterFullBuffer(MainWindow& f) {
    pb(f).BufferFullFlag = 1;
}

// A stream that cannot be read gives a bitrate of 0 and zeroed channel info, so a status line is
// built even with no stream.
void updateBitrateAndStatus(MainWindow& f) {
    PlaybackState& s = pb(f);
    const HSTREAM h = f.streamHandle.load();
    s.Bitrate =
        bitrateFromEnd(static_cast<int64_t>(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END)));
    BASS_CHANNELINFO info{};
    if (!BASS_ChannelGetInfo(h, &info)) info = BASS_CHANNELINFO{};  // no stream: zeros
    s.StatusLine = statusLineText(f.streamKind(), info.chans, s.Bitrate, info.freq, info.origres,
                                  f.titleEncodingName, f.stationEncodingName);
    // The panel is redrawn only while it already shows a status line, which is recognised by
    // "kbps"; any other text there is left alone.
    if (panelCaption(f).contains(QStringLiteral("kbps"))) showStatusLine(f);
}

void showStatusLine(MainWindow& f) {
    QLabel* l = panelLabel(f);
    if (!l) return;
    // The font face is fixed, but its size follows the title box: the point size when that is set,
    // otherwise the pixel size.
    QFont font(QStringLiteral("MS Sans Serif"));
    if (f.titleBox) {
        const QFont memo = f.titleBox->font();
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

void onPlayTimeTickTimeout(MainWindow& f) {
    if (!f.spectrumViewGroup) return;
    f.spectrumViewGroup->setTitle(MainWindow::PlayTimePrefix +
                                  playTimeText(pb(f).TitleStartTime, QDateTime::currentDateTime()) +
                                  "  ");
}

void onBitrateCheckTimeout(MainWindow& f) {
    updateBitrateAndStatus(f);
    PlaybackState& s = pb(f);
    // A bitrate below 2, which includes the 0 from a failed read, restarts the program only when
    // the option is ticked and EncodingReconnect is 0.
    if (s.Bitrate < 2 && f.restartOnSignalLossAction && f.restartOnSignalLossAction->isChecked() &&
        s.link->EncodingReconnect == 0)
        f.restartProgram();
}
