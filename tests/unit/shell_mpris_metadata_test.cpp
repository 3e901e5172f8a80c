// What the desktop's media controls are told: the artist and title of a shown title, the
// track's object path, the metadata map, and the station that next and previous go to.
#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QRegularExpression>

#include "shell/mpris_metadata.h"

using namespace mpris;

namespace {

struct SplitCase {
    const char* shown;
    const char* artist;
    const char* title;
};

TEST(MprisMetadata, ATitleIsSplitIntoArtistAndTitleOnlyAtASeparatorWithTextOnBothSides) {
    const SplitCase cases[] = {
        {"Artist - Title", "Artist", "Title"},
        {"AC/DC - Back In Black - Live", "AC/DC", "Back In Black - Live"},  // the first one
        {"  Artist  -  Title  ", "Artist", "Title"},
        {"Jay-Z", "", "Jay-Z"},  // a hyphen is no separator
        {"Artist -Title", "", "Artist -Title"},
        {" - Title", "", " - Title"},    // nothing before it
        {"Artist - ", "", "Artist - "},  // nothing after it
        {" - ", "", " - "},
        {"Новости", "", "Новости"},
        {"Сплин - Выхода нет", "Сплин", "Выхода нет"},
        {"", "", ""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.shown);
        const ArtistTitle split = splitArtistTitle(QString::fromUtf8(c.shown));
        EXPECT_EQ(split.artist, QString::fromUtf8(c.artist));
        EXPECT_EQ(split.title, QString::fromUtf8(c.title));
    }
}

TEST(MprisMetadata, ATrackIdIsAValidPathThatOnlyTheSameTitleShares) {
    static const QRegularExpression objectPath(QStringLiteral("^(/[A-Za-z0-9_]+)+$"));
    const QString titles[] = {QStringLiteral("Artist - Title"), QStringLiteral("Artist - Title "),
                              QStringLiteral("Сплин - Выхода нет"), QStringLiteral("a/b'c\"d")};
    QStringList ids;
    for (const QString& t : titles) {
        SCOPED_TRACE(t.toStdString());
        const QString id = trackIdFor(t);
        EXPECT_TRUE(objectPath.match(id).hasMatch()) << id.toStdString();
        // The /org/mpris namespace belongs to the interface's own paths.
        EXPECT_FALSE(id.startsWith(QStringLiteral("/org/mpris/")));
        EXPECT_EQ(trackIdFor(t), id);
        EXPECT_FALSE(ids.contains(id));
        ids << id;
    }
    EXPECT_EQ(trackIdFor(QString()), NoTrack);
}

TEST(MprisMetadata, TheMapHoldsWhatIsKnownAndNoEmptyEntries) {
    const QVariantMap full = metadataFor(
        {QStringLiteral("Artist - Title"), QStringLiteral("Local MP3"),
         QStringLiteral("http://127.0.0.1:8000/mp3"), QStringLiteral("file:///tmp/logo.png")});
    EXPECT_EQ(full.value("mpris:trackid").value<QDBusObjectPath>().path(),
              trackIdFor(QStringLiteral("Artist - Title")));
    EXPECT_EQ(full.value("xesam:title").toString(), "Title");
    EXPECT_EQ(full.value("xesam:artist").toStringList(), QStringList{"Artist"});
    EXPECT_EQ(full.value("xesam:album").toString(), "Local MP3");
    EXPECT_EQ(full.value("xesam:url").toString(), "http://127.0.0.1:8000/mp3");
    EXPECT_EQ(full.value("mpris:artUrl").toString(), "file:///tmp/logo.png");

    const QVariantMap unsplit =
        metadataFor({QStringLiteral("Jingle"), QStringLiteral("Radio"), {}, {}});
    EXPECT_EQ(unsplit.value("xesam:title").toString(), "Jingle");
    EXPECT_FALSE(unsplit.contains("xesam:artist"));
    EXPECT_FALSE(unsplit.contains("mpris:artUrl"));
    EXPECT_FALSE(unsplit.contains("xesam:url"));

    const QVariantMap nothing = metadataFor({});
    EXPECT_EQ(nothing.keys(), QStringList{"mpris:trackid"});
    EXPECT_EQ(nothing.value("mpris:trackid").value<QDBusObjectPath>().path(), NoTrack);
}

struct StepCase {
    int current, step;
    std::initializer_list<int> playable;
    int expected;
};

TEST(MprisMetadata, NextAndPreviousGoToTheNearestPlayableButtonAndWrap) {
    const StepCase cases[] = {
        {0, 1, {0, 1, 2}, 1},  {1, -1, {0, 1, 2}, 0},
        {0, 1, {0, 4, 7}, 4},                         // buttons without a station are passed over
        {7, 1, {0, 4, 7}, 0},                         // past the last: the first
        {0, -1, {0, 4, 7}, 7},                        // before the first: the last
        {19, 1, {3, 19}, 3},   {5, 1, {0, 4, 7}, 7},  // from a button that cannot play itself
        {-1, 1, {4, 9}, 4},                           // no station yet: from the start …
        {-1, -1, {4, 9}, 9},                          // … or from the end
        {4, 1, {4}, -1},                              // nothing else to go to
        {4, -1, {}, -1},       {-1, 1, {}, -1},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " step " << c.step);
        std::array<bool, 20> playable{};
        for (int i : c.playable) playable[static_cast<size_t>(i)] = true;
        EXPECT_EQ(neighbourStation(c.current, c.step, playable), c.expected);
    }
}

}  // namespace
