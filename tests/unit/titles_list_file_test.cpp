// List files: encodings round-tripped with and without a byte-order mark, CR LF, and a
// write that fails part-way leaving the old file intact.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "titles/list_file.h"

using namespace titles;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty file
// compare equal here.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Cyrillic text, tabs, an empty line and a short last line together exercise encoding, line
// splitting and blank lines in one list.
const QStringList kLines{QStringLiteral("Последнее из прослушанного:"),
                         QStringLiteral("1.\t[05.03.2021 21:14:07]\t.::DFM::."),
                         QStringLiteral("\tИван - Песня"), QString(), QStringLiteral("end")};

}  // namespace

TEST(TitlesListFile, EveryEncodingRoundTripsWithItsMark) {
    struct Case {
        ListEncoding encoding;
        QByteArray prefix;
    };
    // The Ansi row has no mark, so its prefix is the start of the first line's encoded text.
    const Case cases[] = {
        {ListEncoding::Ansi, QByteArray("\xCF\xEE", 2)},  // "По" in Windows-1251, no mark
        {ListEncoding::Utf8Bom, QByteArray("\xEF\xBB\xBF", 3)},
        {ListEncoding::Utf16LeBom, QByteArray("\xFF\xFE", 2)},
        {ListEncoding::Utf16BeBom, QByteArray("\xFE\xFF", 2)},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("HistoryPlay.txt"));
    for (const Case& c : cases) {
        // The same path is rewritten for each encoding, so each read sees only the current write.
        ASSERT_TRUE(WriteListFile(path, kLines, c.encoding));
        const QByteArray bytes = ReadBytes(path);
        EXPECT_TRUE(bytes.startsWith(c.prefix)) << int(c.encoding);
        const std::optional<ListFile> back = ReadListFile(path);
        ASSERT_TRUE(back);
        // The encoding is recovered from the file's leading bytes: a mark picks a Unicode
        // encoding, and no mark means Ansi.
        EXPECT_EQ(back->encoding, c.encoding);
        EXPECT_EQ(back->lines, kLines);
        // Written back unchanged: same bytes.
        EXPECT_EQ(EncodeListFile(back->lines, back->encoding), bytes);
    }
}

TEST(TitlesListFile, AnsiFileHasCrLfAfterEveryLine) {
    // CR LF follows every line, the last included. An empty list encodes to zero bytes, with no
    // mark.
    EXPECT_EQ(EncodeListFile({QStringLiteral("Реклама"), QStringLiteral("a")}, ListEncoding::Ansi),
              QByteArray("\xD0\xE5\xEA\xEB\xE0\xEC\xE0\r\na\r\n"));
    EXPECT_EQ(EncodeListFile({}, ListEncoding::Ansi), QByteArray());
}

TEST(TitlesListFile, LineBreaksOfEveryKindSplitLines) {
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    // CR, LF and CR LF each end one line. A final break adds no empty line, a lone CR LF yields
    // one empty line, and a bare UTF-8 mark yields none.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r\n\r\nc", {"a", "b", "", "c"}},
        {"", {}},
        {"\r\n", {""}},
        {"\xEF\xBB\xBF", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeListFile(c.bytes).lines, c.lines) << c.bytes.toStdString();
    }
}

TEST(TitlesListFile, MissingFileReadsAsNothing) {
    QTemporaryDir dir;
    // A missing file reads as no value, not as an empty list.
    EXPECT_FALSE(ReadListFile(dir.filePath(QStringLiteral("none.inf"))));
    // A write into a directory that does not exist fails; it does not create the directories.
    EXPECT_FALSE(WriteListFile(dir.filePath(QStringLiteral("no/such/dir/x.inf")), kLines,
                               ListEncoding::Ansi));
}

TEST(TitlesListFile, AWriteThatFailsPartWayLeavesTheOldFileIntact) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("HistoryPlay.txt"));
    ASSERT_TRUE(WriteListFile(path, kLines, ListEncoding::Utf8Bom));
    const QByteArray before = ReadBytes(path);

    // Files of this process may not grow beyond 4 KiB while the long list is written: the
    // write fails part-way, as on a full disk.
    QStringList big;
    // 2000 lines of about 30 characters each far exceed the 4096-byte limit set below.
    for (int i = 0; i < 2000; ++i) big << QStringLiteral("%1.\tline of a long history").arg(i);
    // Ignoring SIGXFSZ makes a write beyond the limit return an error; otherwise the signal would
    // end the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, and the hard limit is kept, so the old value can be restored
    // without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteListFile(path, big, ListEncoding::Utf8Bom);
    // The limit and the handler are restored directly after the write, so the reads and directory
    // listing below, and later tests, run without them.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(path), before);
    // No half-written file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("HistoryPlay.txt")});
}
