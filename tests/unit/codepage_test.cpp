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
