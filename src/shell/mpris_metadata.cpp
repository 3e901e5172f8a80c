/*
 * Builds what the MPRIS Metadata property says about the playing station, with no bus calls.
 * metadataFor uses splitArtistTitle for the artist and title fields and trackIdFor for the object
 * path. neighbourStation picks the station index that "next" or "previous" moves to.
 */
#include "shell/mpris_metadata.h"

#include <QCryptographicHash>
#include <QDBusObjectPath>

namespace mpris {

ArtistTitle splitArtistTitle(const QString& shown) {
    static const QString separator = QStringLiteral(" - ");
    const qsizetype at = shown.indexOf(separator);
    if (at >= 0) {
        const QString artist = shown.left(at).trimmed();
        const QString title = shown.mid(at + separator.size()).trimmed();
        // Example: "Band - Song" gives artist "Band" and title "Song". " - Song" has an empty
        // artist, so the untrimmed whole text is returned as the title.
        if (!artist.isEmpty() && !title.isEmpty()) return {artist, title};
    }
    return {QString(), shown};
}

QString trackIdFor(const QString& title) {
    if (title.isEmpty()) return NoTrack;
    // An object path takes [A-Za-z0-9_] only: the title's digest in hex.
    const QByteArray digest =
        QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1).toHex().left(24);
    return QStringLiteral("/org/tembrola/Tembrola/track/t") + QString::fromLatin1(digest);
}

QVariantMap metadataFor(const Track& track) {
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath(trackIdFor(track.title))));
    if (!track.title.isEmpty()) {
        const ArtistTitle split = splitArtistTitle(track.title);
        m.insert(QStringLiteral("xesam:title"), split.title);
        if (!split.artist.isEmpty())
            m.insert(QStringLiteral("xesam:artist"), QStringList{split.artist});
    }
    if (!track.station.isEmpty()) m.insert(QStringLiteral("xesam:album"), track.station);
    if (!track.url.isEmpty()) m.insert(QStringLiteral("xesam:url"), track.url);
    if (!track.artUrl.isEmpty()) m.insert(QStringLiteral("mpris:artUrl"), track.artUrl);
    return m;
}

int neighbourStation(int current, int step, const std::array<bool, 20>& canPlay) {
    const int n = static_cast<int>(canPlay.size());
    // An out-of-range current becomes -1 when stepping forward, so k=1 reaches 0. Stepping back it
    // becomes n, so k=1 reaches 19.
    if (current < 0 || current >= n) current = step > 0 ? -1 : n;
    for (int k = 1; k <= n; ++k) {
        // The second modulo keeps negative sums in range: current 0 with step -1 gives (-1 % 20 +
        // 20) % 20 = 19.
        const int i = ((current + step * k) % n + n) % n;
        // Coming back to current means the whole ring was searched, so current itself is never
        // returned. A start of -1 or n is never hit, so all 20 buttons are checked.
        if (i == current) break;
        if (canPlay[static_cast<size_t>(i)]) return i;
    }
    return -1;
}

}  // namespace mpris
