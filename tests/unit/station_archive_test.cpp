// The station archive: the default MyStations.inf and which lines of a file become links.
#include "stations/station_archive.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds the expected entry lists from plain C strings, so each case can state its lines as
// literals; an empty initializer gives an empty list.
QList<QByteArray> list(std::initializer_list<const char*> items) {
    QList<QByteArray> l;
    for (const char* s : items) l.append(QByteArray(s));
    return l;
}

// A header of n lines "# h<i>" joined with CR LF.
QByteArray header(int n, const char* eol = "\r\n") {
    QByteArray h;
    for (int i = 1; i <= n; ++i) h += "# h" + QByteArray::number(i) + eol;
    return h;
}

TEST(StationArchive, TheDefaultTextHasItsTwentyThreeLines) {
    const QByteArray text = archive::defaultText();
    ASSERT_TRUE(text.startsWith("\xEF\xBB\xBF# " + QByteArray(94, '*') + "\r\n"));
    EXPECT_FALSE(text.endsWith('\n'));
    EXPECT_FALSE(text.endsWith('\r'));
    // CR LF only: no bare LF or CR.
    EXPECT_EQ(text.count('\n'), 22);
    EXPECT_EQ(text.count('\r'), 22);
    // Equal counts of LF, CR and CR LF (22 each) prove that every CR is directly followed by an
    // LF, and the reverse.
    EXPECT_EQ(text.count("\r\n"), 22);
    const QList<QByteArray> lines = text.mid(3).split('\n');
    ASSERT_EQ(lines.size(), 23);
    auto line = [&](int n) {  // 1-based, without the CR
        QByteArray l = lines[n - 1];
        if (l.endsWith('\r')) l.chop(1);
        return QString::fromUtf8(l);
    };
    EXPECT_EQ(line(2), "# Здесь можно хранить и проверять на работоспособность все,");
    EXPECT_EQ(line(3), "# найденные на просторах Интернета, ссылки на радиостанции,");
    EXPECT_EQ(line(4), "# которые впоследствии можно вставлять в кнопки на панели радио.");
    EXPECT_EQ(line(5), "# Примеры ссылок:");
    for (int n = 6; n <= 9; ++n) EXPECT_TRUE(line(n).startsWith("# http://")) << n;
    EXPECT_EQ(line(10), "# https:// ссылки будут работать, но с Proxy не гарантируется!!!");
    EXPECT_EQ(line(11), "# Список может состоять из любого количества строк.");
    EXPECT_EQ(line(12), "# Чтобы проверить ссылку, нужно вставить ее в самый конец списка,");
    EXPECT_EQ(line(13), "# сохранить его и нажать на кнопку \"URLBox\" на панели радио.");
    EXPECT_EQ(line(14), "# " + QString(95, '*'));
    EXPECT_EQ(line(15), "");
    EXPECT_EQ(line(16), "# Radio Cafe");
    EXPECT_EQ(line(18), "# Юмор FM");
    EXPECT_EQ(line(20), "# Energy Top 30");
    EXPECT_EQ(line(22), "# Европа Плюс");
    for (int n : {17, 19, 21, 23}) EXPECT_TRUE(line(n).startsWith("http://")) << n;
    // Its links: line 15 to 23, the last one is played.
    const QList<QByteArray> links = archive::entries(text);
    ASSERT_EQ(links.size(), 9);
    EXPECT_EQ(links.first(), "");
    EXPECT_EQ(links.last(), line(23).toUtf8());
}

TEST(StationArchive, EntriesAreTheLinesAfterFourteenHeaderLines) {
    const struct {
        const char* what;
        QByteArray text;
        QList<QByteArray> expected;
    } cases[] = {
        {"header and two links", header(14) + "http://a\r\nhttp://b",
         list({"http://a", "http://b"})},
        {"a line end after the last link adds nothing", header(14) + "http://a\r\n",
         list({"http://a"})},
        {"fourteen lines: no entries", header(14), {}},
        {"fewer lines: no entries", header(3), {}},
        {"empty file", QByteArray(), {}},
        // A header the user shortened to 10 lines: four lines after it count as header.
        {"shortened header",
         header(10) + "http://x1\r\nhttp://x2\r\nhttp://x3\r\nhttp://x4\r\nhttp://x5",
         list({"http://x5"})},
        // Comments and empty lines are entries like any other; the last one is played.
        {"last line a comment", header(14) + "http://a\r\n# Radio Cafe",
         list({"http://a", "# Radio Cafe"})},
        {"empty lines inside", header(14) + "\r\nhttp://a\r\n\r\nhttp://b",
         list({"", "http://a", "", "http://b"})},
        {"a byte-order mark belongs to line 1", "\xEF\xBB\xBF" + header(14) + "http://a",
         list({"http://a"})},
        {"LF line ends", header(14, "\n") + "http://a\nhttp://b\n", list({"http://a", "http://b"})},
        {"CR line ends", header(14, "\r") + "http://a\rhttp://b", list({"http://a", "http://b"})},
        {"8-bit bytes as they are", header(14) + "http://\xE0\xE1/", list({"http://\xE0\xE1/"})},
    };
    for (const auto& c : cases) {
        // Tags any failure inside this iteration with the case description, since every case runs
        // through the same EXPECT_EQ.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(archive::entries(c.text), c.expected);
    }
}

TEST(StationArchive, AMissingFileIsCreatedFromTheDefaultAndAnExistingOneIsOnlyRead) {
    QTemporaryDir dir;
    // filePath is given the directory with a trailing slash and returns the archive's path inside
    // it.
    const QString path = archive::filePath(dir.path() + '/');
    // The path does not exist yet, so this call must write the default text, set created and parse
    // what it wrote.
    archive::ReadResult r = archive::createAndRead(path);
    EXPECT_TRUE(r.created);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), archive::defaultText());
    f.close();
    EXPECT_EQ(r.entries, archive::entries(archive::defaultText()));

    // The file is overwritten with custom content, so a second call that rewrote it would be
    // caught by the byte comparison below.
    const QByteArray own = header(14) + "http://own";
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(own);
    f.close();
    r = archive::createAndRead(path);
    EXPECT_FALSE(r.created);
    EXPECT_EQ(r.entries, list({"http://own"}));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reading an existing archive must leave its bytes exactly as they were.
    EXPECT_EQ(f.readAll(), own);
}

}  // namespace
