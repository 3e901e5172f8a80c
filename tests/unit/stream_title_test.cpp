// Cutting the title out of stream metadata, and decoding titles and station names.
#include "playback/stream_title.h"

#include <gtest/gtest.h>

#include "playback/title_cut.h"

namespace {
struct CutCase {
    const char* metadata;
    const char* title;  // nullptr: no title field, nothing is sent
};

const CutCase kCutCases[] = {
    {"StreamTitle='Artist - Song';StreamUrl='x';", "Artist - Song"},
    {"StreamTitle='';", ""},
    {"StreamTitle='Rock; Pop';", "Rock; Pop"},
    {"StreamUrl='x';StreamTitle='Song';", "Song"},
    {"StreamTitle='It's me';StreamUrl='';", "It's me"},
    {"StreamTitle='No closing quote", "No closing quote"},
    {"StreamTitle='Quote but no semicolon'", "Quote but no semicolon"},
    {"StreamTitle=", ""},
    {"StreamUrl='x';", nullptr},
    {"", nullptr},
    {"streamtitle='lower case key';", nullptr},
};

TEST(StreamTitle, CutsTheValueBetweenItsQuotes) {
    for (const CutCase& c : kCutCases) {
        SCOPED_TRACE(c.metadata);
        const auto title = cutStreamTitle(QByteArray(c.metadata));
        if (!c.title) {
            EXPECT_FALSE(title.has_value());
        } else {
            ASSERT_TRUE(title.has_value());
            EXPECT_EQ(*title, QByteArray(c.title));
        }
        // The Qt-free cut that the command-line tool uses gives the same.
        const auto plain = titles::cutStreamTitle(std::string_view(c.metadata));
        EXPECT_EQ(plain.has_value(), c.title != nullptr);
        if (plain && c.title) {
            EXPECT_EQ(*plain, std::string_view(c.title));
        }
    }
}

TEST(StreamTitle, AnOverlongTitleIsCutWithoutSplittingACharacter) {
    struct Case {
        const char* name;
        QByteArray title;
        QByteArray want;
    };
    const QByteArray ascii(4000, 'a');
    QByteArray cyrillic;  // "ж" in UTF-8 is two bytes; one byte first puts a pair across the cut
    cyrillic.append('x');
    while (cyrillic.size() < 3000) cyrillic.append("\xD0\xB6");
    const Case cases[] = {
        {"ascii", ascii, ascii.left(kMaxTitleBytes)},
        {"exactly the limit", ascii.left(kMaxTitleBytes), ascii.left(kMaxTitleBytes)},
        {"two-byte characters", cyrillic, cyrillic.left(kMaxTitleBytes - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* tail : {"';StreamUrl='';", "'"}) {
            const auto title = cutStreamTitle("StreamTitle='" + c.title + tail);
            ASSERT_TRUE(title.has_value());
            EXPECT_EQ(c.want, *title);
        }
    }
}

TEST(StreamTitle, KeepsEightBitBytesUntouched) {
    const QByteArray meta = "StreamTitle='\xCF\xE5\xF1\xED\xFF';";  // "Песня" in Windows-1251
    EXPECT_EQ(cutStreamTitle(meta).value(), QByteArray("\xCF\xE5\xF1\xED\xFF"));
}

TEST(StreamTitle, DecodesAsUtf8OrWindows1251) {
    const QString song = QStringLiteral("Песня");
    EXPECT_EQ(decodeStreamText(song.toUtf8(), false), song);
    EXPECT_EQ(decodeStreamText(QByteArray("\xCF\xE5\xF1\xED\xFF"), true), song);
    // The same bytes the other way round give something else: the switch matters.
    EXPECT_NE(decodeStreamText(song.toUtf8(), true), song);
    EXPECT_EQ(encodingName(false), QStringLiteral("UTF-8"));
    EXPECT_EQ(encodingName(true), QStringLiteral("ANSI"));
}
}  // namespace
