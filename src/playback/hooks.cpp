#include "playback/hooks.h"

#include "app/main_window.h"
#include "playback/playback.h"

PlaybackHooks& hooks() {
    static PlaybackHooks h;
    return h;
}

namespace hook {
bool RecordTitle(MainWindow& f, const QString& station) {
    // Without repeat detection and history nothing is recorded.
    return hooks().RecordTitle ? hooks().RecordTitle(f, station) : false;
}
bool IsExcludedTitle(MainWindow& f) {
    if (hooks().IsExcludedTitle) return hooks().IsExcludedTitle(f);
    // Without the exclusion list: only a blank title or "-" counts as excluded.
    QString t = f.trackTitle;
    while (!t.isEmpty() && t.front() <= QChar(' ')) t.remove(0, 1);
    while (!t.isEmpty() && t.back() <= QChar(' ')) t.chop(1);
    f.IsExcludedTitle = t.isEmpty() || t == QStringLiteral("-");
    return f.IsExcludedTitle;
}
void applyAutoMute(MainWindow& f) {
    if (hooks().applyAutoMute) hooks().applyAutoMute(f);
}
void enableCopyTitle(MainWindow& f) {
    if (hooks().enableCopyTitle) return hooks().enableCopyTitle(f);
    if (f.copyTitleAction) {
        f.copyTitleAction->setEnabled(true);
        f.setMenuImage(f.copyTitleAction, 14);
    }
}
void disableCopyTitle(MainWindow& f) {
    if (hooks().disableCopyTitle) return hooks().disableCopyTitle(f);
    if (f.copyTitleAction) {
        f.copyTitleAction->setEnabled(false);
        f.setMenuImage(f.copyTitleAction, 13);
    }
}
void applyProxy(MainWindow& f) {
    if (hooks().applyProxy) hooks().applyProxy(f);
}
std::optional<QByteArray> ArchiveLinkToPlay(MainWindow& f) {
    if (hooks().ArchiveLinkToPlay) return hooks().ArchiveLinkToPlay(f);
    // Without the archive the row's own link is tried (it fails with an error box).
    return pb(f).StationTable[4].url;
}
}  // namespace hook
