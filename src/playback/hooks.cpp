#include "playback/hooks.h"

#include "app/tform1.h"
#include "playback/playback.h"

PlaybackHooks& hooks() {
    static PlaybackHooks h;
    return h;
}

namespace hook {
bool RecordTitle(TForm1& f, const QString& station) {
    // Without repeat detection and history nothing is recorded.
    return hooks().RecordTitle ? hooks().RecordTitle(f, station) : false;
}
bool IsExcludedTitle(TForm1& f) {
    if (hooks().IsExcludedTitle) return hooks().IsExcludedTitle(f);
    // Without the exclusion list: only a blank title or "-" counts as excluded.
    QString t = f.TrackTitle;
    while (!t.isEmpty() && t.front() <= QChar(' ')) t.remove(0, 1);
    while (!t.isEmpty() && t.back() <= QChar(' ')) t.chop(1);
    f.IsExcludedTitle = t.isEmpty() || t == QStringLiteral("-");
    return f.IsExcludedTitle;
}
void checkreklama(TForm1& f) {
    if (hooks().checkreklama) hooks().checkreklama(f);
}
void n7EnableT(TForm1& f) {
    if (hooks().n7EnableT) return hooks().n7EnableT(f);
    if (f.N[7]) {
        f.N[7]->setEnabled(true);
        f.setMenuImage(f.N[7], 14);
    }
}
void n7EnableF(TForm1& f) {
    if (hooks().n7EnableF) return hooks().n7EnableF(f);
    if (f.N[7]) {
        f.N[7]->setEnabled(false);
        f.setMenuImage(f.N[7], 13);
    }
}
void CheckProxy(TForm1& f) {
    if (hooks().CheckProxy) hooks().CheckProxy(f);
}
std::optional<QByteArray> ArchiveLinkToPlay(TForm1& f) {
    if (hooks().ArchiveLinkToPlay) return hooks().ArchiveLinkToPlay(f);
    // Without the archive the row's own link is tried (it fails with an error box).
    return pb(f).StationTable[4].url;
}
}  // namespace hook
