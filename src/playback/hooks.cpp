#include "playback/hooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "app/tform1.h"
#include "playback/playback.h"

PlaybackHooks& hooks() {
    static PlaybackHooks h;
    return h;
}

namespace hook {
bool IsRepeatTitle(TForm1& f) {
    // Without repeat detection nothing is recorded.
    return hooks().IsRepeatTitle ? hooks().IsRepeatTitle(f) : true;
}
int SetNumber(TForm1& f) {
    if (hooks().SetNumber) return hooks().SetNumber(f);
    const int lines = f.Memo2 ? f.Memo2->document()->blockCount() : 1;
    return qMax(1, (lines + 1) / 2);
}
void WritePlayHistory(TForm1& f) {
    if (hooks().WritePlayHistory) hooks().WritePlayHistory(f);
}
bool IsExcludedTitle(TForm1& f) {
    if (hooks().IsExcludedTitle) return hooks().IsExcludedTitle(f);
    // Without the exclusion list: only a blank title or "-" counts as excluded.
    QString t = f.TrackTitle;
    while (!t.isEmpty() && t.front() <= QChar(' ')) t.remove(0, 1);
    while (!t.isEmpty() && t.back() <= QChar(' ')) t.chop(1);
    return t.isEmpty() || t == "-";
}
void checkreklama(TForm1& f) {
    if (hooks().checkreklama) hooks().checkreklama(f);
}
void SetOff(TForm1& f) {
    if (hooks().SetOff) return hooks().SetOff(f);
    if (QAction* n1 = f.N[1]) {
        n1->setText(QStringLiteral("Выкл."));
        if (f.ImageList2.size() > 2) n1->setIcon(f.ImageList2[2]);
    }
}
void SetExit(TForm1& f) {
    if (hooks().SetExit) return hooks().SetExit(f);
    if (QAction* n1 = f.N[1]) {
        n1->setText(QStringLiteral("Выход"));
        if (f.ImageList2.size() > 3) n1->setIcon(f.ImageList2[3]);
    }
    stopTrayAnimation(f);
}
void restart(TForm1& f) {
    if (hooks().restart) hooks().restart(f);
}
void Focus(TForm1& f) {
    if (hooks().Focus) return hooks().Focus(f);
    if (f.isVisible()) {
        f.raise();
        f.activateWindow();
        if (QWidget* w = f.focusWidget()) w->clearFocus();
    }
}
void n7EnableT(TForm1& f) {
    if (hooks().n7EnableT) return hooks().n7EnableT(f);
    if (f.N[7]) f.N[7]->setEnabled(true);
}
void n7EnableF(TForm1& f) {
    if (hooks().n7EnableF) return hooks().n7EnableF(f);
    if (f.N[7]) f.N[7]->setEnabled(false);
}
void CheckProxy(TForm1& f) {
    if (hooks().CheckProxy) hooks().CheckProxy(f);
}
QString DataFolder(TForm1& f) {
    if (hooks().DataFolder) return hooks().DataFolder(f);
    QString dir = f.Settings.Portable
                      ? QCoreApplication::applicationDirPath()
                      : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                            "/Tembrola";
    return QDir(dir).absolutePath() + "/";
}
std::optional<QByteArray> ArchiveLinkToPlay(TForm1& f) {
    if (hooks().ArchiveLinkToPlay) return hooks().ArchiveLinkToPlay(f);
    // Without the archive the row's own link is tried (it fails with an error box).
    return pb(f).StationTable[4].url;
}
}  // namespace hook
