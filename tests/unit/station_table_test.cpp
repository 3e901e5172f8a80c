// The default station table, the per-button files and the fixplay.tmp marker.
#include "stations/station_table.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {
TEST(StationTable, DefaultsArePlainHttpLinksOfTheRightLength) {
    const auto table = defaultStationTable();
    // The table has 20 buttons. Index 4 holds a placeholder instead of a link, so the link and
    // caption checks skip it.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        if (i == 4) {
            EXPECT_EQ(table[i].url, QByteArray("<<Reserved>>"));
            continue;
        }
        EXPECT_TRUE(table[i].url.startsWith("http://"));
        // Links are between 25 and 64 bytes and captions at most 9 characters. Two captions (14
        // and 16) are empty.
        EXPECT_GE(table[i].url.size(), 25);
        EXPECT_LE(table[i].url.size(), 64);
        EXPECT_LE(table[i].caption.size(), 9);
    }
    EXPECT_TRUE(table[17].url.endsWith(".m3u"));
    EXPECT_TRUE(table[14].caption.isEmpty());
    EXPECT_TRUE(table[16].caption.isEmpty());
    // The expected hint pairs button index 1 with Ctrl+2, one above the zero-based index.
    EXPECT_EQ(hoverHint(table[1]), QStringLiteral("Ctrl+2 .::DFM 101.2 FM::."));
    EXPECT_EQ(table[19].name, QStringLiteral("Вести FM"));
}

TEST(ButtonFile, ReadsCaptionNameAndUrl) {
    // Arguments are the file bytes, the button number and the caption limit. Lines are read as
    // caption, name and link, and a fourth line is ignored.
    const ButtonFile full =
        parseButtonFile("Local\r\nLocal tone\r\nhttp://127.0.0.1:8000/mp3\r\nignored\r\n", 2, 9);
    EXPECT_EQ(full.caption, QStringLiteral("Local"));
    EXPECT_EQ(full.name, QStringLiteral("Local tone"));
    EXPECT_EQ(full.url, QByteArray("http://127.0.0.1:8000/mp3"));

    // A single line with no line end still gives a caption; name and link stay empty.
    const ButtonFile oneLine = parseButtonFile("Only", 5, 9);
    EXPECT_EQ(oneLine.caption, QStringLiteral("Only"));
    EXPECT_TRUE(oneLine.name.isEmpty());
    EXPECT_TRUE(oneLine.url.isEmpty());

    // The caption is cut, the name never.
    const ButtonFile longCaption =
        parseButtonFile("ABCDEFGHIJKLMNOPQRST\nABCDEFGHIJKLMNOPQRST\nu\n", 5, 9);
    // The caption is cut to the limit passed as the third argument (9).
    EXPECT_EQ(longCaption.caption, QStringLiteral("ABCDEFGHI"));
    EXPECT_EQ(longCaption.name.size(), 20);
}

TEST(ButtonFile, DecodesUtf8ButtonsAsUtf8AndTheOthersIn1251) {
    const QByteArray utf8 = "\xEF\xBB\xBF" + QStringLiteral("Радио").toUtf8() + "\r\n" +
                            QStringLiteral("Радио Х").toUtf8() + "\r\nhttp://x/\r\n";
    EXPECT_EQ(parseButtonFile(utf8, 3, 15).caption, QStringLiteral("Радио"));
    EXPECT_EQ(parseButtonFile(utf8, 3, 15).name, QStringLiteral("Радио Х"));
    // Button 2 reads the same bytes as 8-bit text.
    EXPECT_NE(parseButtonFile(utf8, 2, 15).name, QStringLiteral("Радио Х"));
    // codepage::toAnsi produces 8-bit bytes, which button 8 decodes back to the same text.
    const QByteArray ansi =
        codepage::toAnsi(QStringLiteral("Шансон\r\nШансон FM\r\nhttp://x/\r\n"));
    EXPECT_EQ(parseButtonFile(ansi, 8, 15).name, QStringLiteral("Шансон FM"));
}

TEST(FixPlay, WritesAndReadsTheActiveStation) {
    EXPECT_EQ(fixPlayText(12), QByteArray("12\r\n"));
    EXPECT_EQ(parseFixPlay("12\r\n"), 12);
    // Leading spaces are accepted. Empty text, letters or trailing characters after the digits all
    // yield -1.
    EXPECT_EQ(parseFixPlay("  5"), 5);
    EXPECT_EQ(parseFixPlay(""), -1);
    EXPECT_EQ(parseFixPlay("abc\r\n"), -1);
    EXPECT_EQ(parseFixPlay("7x\r\n"), -1);
    // A negative number is returned as written, so -3 stays distinct from the -1 that marks
    // unreadable text.
    EXPECT_EQ(parseFixPlay("-3\r\n"), -3);  // no button: nothing starts
}
}  // namespace
