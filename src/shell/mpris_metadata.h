#pragma once
// What the desktop's player control (MPRIS2 on the session bus) is told about the station
// and its title, free of D-Bus connections and widgets: the "Artist - Title" split, the
// track's object path, the metadata map, and which station button "next" and "previous"
// go to.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>

namespace mpris {

// A shown title as artist and title: split at the first " - " only when both sides hold
// text; otherwise no artist and the whole text as the title.
struct ArtistTitle {
    QString artist;
    QString title;
};
ArtistTitle splitArtistTitle(const QString& shown);

// The object path that names a title: the same for the same text, whenever and however
// often it comes; the "no track" path for no title.
QString trackIdFor(const QString& title);
inline const QString NoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// What plays now.
struct Track {
    QString title;    // as the window shows it; empty when there is none
    QString station;  // the station's name
    QString url;      // the stream link
    QString artUrl;   // a file:// link to the station's logo, or empty
};
// The Metadata property: mpris:trackid, xesam:title, xesam:artist (only after a split),
// xesam:album (the station), xesam:url and mpris:artUrl where there is one.
QVariantMap metadataFor(const Track& track);

// The station button that "next" (step 1) or "previous" (step -1) goes to from `current`:
// the nearest one in that direction that can play, wrapping around; from no station
// (current outside 0..19) the search starts before the first or after the last button.
// -1 when no other button can play.
int neighbourStation(int current, int step, const std::array<bool, 20>& canPlay);

}  // namespace mpris
