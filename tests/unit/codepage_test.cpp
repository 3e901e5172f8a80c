#include <gtest/gtest.h>

#include "platform/codepage.h"

TEST(Codepage, RoundTripsCyrillicAndMarksMissingCharacters) {
    const QString text = QStringLiteral("Тишина в эфире ¶ Ёё");
    const QByteArray bytes = codepage::toAnsi(text);
    EXPECT_EQ(text.size(), bytes.size());
    EXPECT_EQ(text, codepage::fromAnsi(bytes));
    EXPECT_EQ(QByteArray("\xb6", 1), codepage::toAnsi(QStringLiteral("¶")));
    EXPECT_EQ(QByteArray("a?b"), codepage::toAnsi(QStringLiteral("a\u4e2db")));
}

TEST(Codepage, EveryByteIsACharacterAndComesBackAsItself) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString text = codepage::fromAnsi(all);
    ASSERT_EQ(256, text.size());
    EXPECT_EQ(all, codepage::toAnsi(text));
    // A few fixed points of the upper half: Ђ, the euro sign, the unused 0x98, №, Ё and я.
    EXPECT_EQ(QChar(0x0402), text.at(0x80));
    EXPECT_EQ(QChar(0x20AC), text.at(0x88));
    EXPECT_EQ(QChar(0x0098), text.at(0x98));
    EXPECT_EQ(QChar(0x2116), text.at(0xB9));
    EXPECT_EQ(QChar(0x0401), text.at(0xA8));
    EXPECT_EQ(QChar(0x044F), text.at(0xFF));
}

TEST(Codepage, CharactersOutsideTheCodePage) {
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        // A real SUB control character stays itself; a missing character is '?'.
        {QStringLiteral("\x1a\u4e2d"), QByteArray("\x1a?", 2)},
        // A character beyond the first 65536 (an emoji) is one '?', not two.
        {QString::fromUcs4(U"a\U0001F600b"), QByteArray("a?b")},
        // Half of a surrogate pair on its own is '?' too.
        {QStringLiteral("a") + QChar(char16_t(0xD800)) + QStringLiteral("b") + QChar(char16_t(0xDC00)),
         QByteArray("a?b?")},
        // Invisible formatting characters are left out.
        {QStringLiteral("a\u200bb\ufeffc\ufe0f"), QByteArray("abc")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.bytes, codepage::toAnsi(c.text)) << c.text.toStdString();
}
