// Repeat decision, exclusion and silent-word tests, history entry layout and favourites.
#include <gtest/gtest.h>

#include "titles/title_logic.h"

using namespace titles;

namespace {

// A history with one entry per title, oldest first.
QStringList HistoryOf(const QStringList& titles) {
    // The history starts with its heading line, then adds a numbered header and a tab-indented
    // title line per title. The timestamp and station are fixed, so only the titles vary.
    QStringList h{HistoryHeading};
    int n = 1;
    for (const QString& t : titles) {
        h << HistoryHeader(n++, QStringLiteral("01.01.2026 10:00:00"), QStringLiteral("St"));
        h << HistoryTitleLine(t);
    }
    return h;
}

QString Repeat(QChar c, int n) {
    return QString(n, c);
}

}  // namespace

TEST(TitlesLogic, TransliterationSpellsEveryCyrillicLetterAndKeepsTheRest) {
    // Ж becomes Zh with only the first letter capital, and Ё becomes E. Щ gives sch, ъ, ы and ь
    // each give y, and ю and я give yu and ya.
    EXPECT_EQ(transliterate(QStringLiteral("Иван - Песня")), QStringLiteral("Ivan - Pesnya"));
    EXPECT_EQ(transliterate(QStringLiteral("ЖЁЛТЫЙ щъь")), QStringLiteral("ZhELTYJ schyy"));
    EXPECT_EQ(transliterate(QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя")),
              QStringLiteral("abvgdeezhzijklmnoprstufkhcchshschyyyeyuya"));
    // Latin letters, digits, non-Cyrillic letters such as ü, and whitespace pass through
    // unchanged.
    EXPECT_EQ(transliterate(QStringLiteral("ABC 123 ü\t")), QStringLiteral("ABC 123 ü\t"));
}

// Both strings are cut to their first 99 code units before comparing. Thus 200 vs 150 copies of
// 'a' give 0, a difference at unit 99 counts but one at unit 100 does not, and empty vs 150 'b'
// gives 99, not 150.
TEST(TitlesLogic, EditDistanceIsLevenshteinOfTheFirst99CodeUnits) {
    struct Case {
        QString a, b;
        int d;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("abc"), 3},
        {QStringLiteral("abcd"), QString(), 4},
        {QStringLiteral("kitten"), QStringLiteral("sitting"), 3},
        {QStringLiteral("Song"), QStringLiteral("song"), 1},
        {Repeat(u'a', 200), Repeat(u'a', 150), 0},
        {Repeat(u'a', 98) + QStringLiteral("x"), Repeat(u'a', 98) + QStringLiteral("y"), 1},
        {Repeat(u'a', 99) + QStringLiteral("x"), Repeat(u'a', 99) + QStringLiteral("y"), 0},
        {QString(), Repeat(u'b', 150), 99},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editDistance(c.a, c.b), c.d) << c.a.left(20).toStdString();
    }
    // minOfThree returns the smallest argument whatever its position.
    EXPECT_EQ(minOfThree(3, 1, 2), 1);
}

TEST(TitlesLogic, RepeatDecisionFollowsTheComparisonMode) {
    const QString longA = Repeat(u'a', 97);
    struct Case {
        const char* what;
        int mode, max;
        QStringList recorded;
        QString title;
        bool different;
    };
    // Arguments are mode, maximum distance, title and history. In mode 0 a distance up to max
    // counts as a repeat: Song against SongXXXXX is 5 edits with max 5, so it repeats, while six
    // X's make it new. With max 0, a single counted difference makes the title new.
    const Case cases[] = {
        {"transliterated repeat",
         0,
         5,
         {QStringLiteral("ivan - pesnya")},
         QStringLiteral("Иван - Песня"),
         false},
        {"distance at the threshold repeats",
         0,
         5,
         {QStringLiteral("Song")},
         QStringLiteral("SongXXXXX"),
         false},
        {"distance above the threshold is new",
         0,
         5,
         {QStringLiteral("Song")},
         QStringLiteral("SongXXXXXX"),
         true},
        {"difference at code unit 99 counts",
         0,
         0,
         {longA + QStringLiteral("x")},
         longA + QStringLiteral("y"),
         true},
        {"difference after code unit 99 is cut",
         0,
         0,
         {longA + QStringLiteral("xZ")},
         longA + QStringLiteral("xY"),
         false},
        {"first title of an empty history",
         0,
         9,
         {},
         QStringLiteral("Последнее из прослушанного:"),
         true},
        {"mode 1 compares case", 1, 5, {QStringLiteral("Song")}, QStringLiteral("song"), true},
        {"mode 1 equal", 1, 5, {QStringLiteral("Song")}, QStringLiteral("Song"), false},
        {"mode 2: A B A",
         2,
         5,
         {QStringLiteral("A"), QStringLiteral("B")},
         QStringLiteral("A"),
         false},
        {"mode 2: A B C A",
         2,
         5,
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
         QStringLiteral("A"),
         true},
        {"mode 2 after a single entry", 2, 5, {QStringLiteral("A")}, QStringLiteral("B"), true},
        {"negative mode never records",
         -1,
         5,
         {QStringLiteral("A")},
         QStringLiteral("Something else"),
         false},
        {"negative mode, empty history", -1, 5, {}, QStringLiteral("First"), false},
        {"unknown mode never records", 3, 5, {QStringLiteral("A")}, QStringLiteral("B"), false},
    };
    for (const Case& c : cases) {
        // Each recorded list becomes a full history through HistoryOf, so IsDifferentTitle reads
        // headers and title lines as they are laid out in real files. In mode 2, A after A B
        // repeats but A after A B C is new.
        EXPECT_EQ(IsDifferentTitle(c.mode, c.max, c.title, HistoryOf(c.recorded)), c.different)
            << c.what;
    }
}

TEST(TitlesLogic, ExclusionAndSilentWordTests) {
    // The default exclusion list applies only to the first four cases; the others pass their own
    // word lists.
    const QStringList ex = DefaultExWords();
    const QStringList silent = DefaultSilentWords();
    struct Case {
        QString title;
        QStringList exWords;
        bool excluded;
        bool silentWord;
    };
    const Case cases[] = {
        {QStringLiteral("Artist - Song"), ex, false, false},
        {QStringLiteral("Реклама на радио"), ex, true, true},
        {QStringLiteral("СуперРеклама!"), ex, true, true},    // inside a word
        {QStringLiteral("только реклама"), ex, true, false},  // silent words keep case
        {QStringLiteral("  -  "), {}, true, false},
        {QStringLiteral("\t\r\n "), {}, true, false},
        {QString(), {}, true, false},
        {QStringLiteral("-a"), {}, false, false},
        {QStringLiteral("Artist - Song"), {QString(), QStringLiteral("xyz")}, false, false},
        {QStringLiteral("Artist - Song"), {QStringLiteral("Song")}, true, false},
        {QStringLiteral("artist - song"), {QStringLiteral("Song")}, false, false},
    };
    for (const Case& c : cases) {
        // Titles made only of spaces, dashes or whitespace, and the empty title, count as excluded
        // even with no words. The text "-a" does not, and empty words in the list match nothing.
        EXPECT_EQ(IsExcludedText(c.title, c.exWords), c.excluded) << c.title.toStdString();
        EXPECT_EQ(HasSilentWordText(c.title, silent), c.silentWord) << c.title.toStdString();
    }
    // An empty silent list or one holding only an empty word never matches.
    EXPECT_FALSE(HasSilentWordText(QStringLiteral("Реклама"), {}));
    EXPECT_FALSE(HasSilentWordText(QStringLiteral("Реклама"), {QString()}));
    // Silent words are not trimmed: the leading space in " Реклама" must be found in the title.
    EXPECT_TRUE(HasSilentWordText(QStringLiteral(" Реклама "), {QStringLiteral(" Реклама")}));
}

TEST(TitlesLogic, DefaultWordLists) {
    const QStringList ex = DefaultExWords();
    // The default list has 54 entries. One phrase appears twice, so the list is not deduplicated.
    ASSERT_EQ(ex.size(), 54);
    EXPECT_EQ(ex.first(), QStringLiteral("С ДОБРЫМ УТРОМ СЕГОДНЯ"));
    EXPECT_EQ(ex.last(), QStringLiteral("ТОП_20"));
    EXPECT_EQ(ex.count(QStringLiteral("СЕЙЧАС В ЭФИРЕ")), 2);
    EXPECT_TRUE(ex.contains(QStringLiteral("\"title\"")));
    // The quotes belong to the word: its length of 7 counts both quote marks.
    EXPECT_EQ(QStringLiteral("\"title\"").size(), 7);
    EXPECT_TRUE(ex.contains(QStringLiteral("\\/")));
    EXPECT_EQ(DefaultSilentWords(), QStringList{QStringLiteral("Реклама")});
}

TEST(TitlesLogic, HistoryEntryLayoutAndNumbering) {
    struct Number {
        int lines, number;
    };
    // The number follows the line count: a heading plus two lines per entry, so 21 lines hold 10
    // entries and the next is 11. Counts 0 to 2 all give 1.
    for (const Number& n :
         {Number{0, 1}, Number{1, 1}, Number{2, 1}, Number{3, 2}, Number{5, 3}, Number{21, 11}}) {
        EXPECT_EQ(HistoryNumberFor(n.lines), n.number) << n.lines;
    }
    const QDateTime when(QDate(2021, 3, 5), QTime(21, 14, 7));
    // The Russian locale gives day.month.year with a 24-hour clock and zero padding.
    const QString dt = HistoryDateTime(when, QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(dt, QStringLiteral("05.03.2021 21:14:07"));
    const QString header = HistoryHeader(12, dt, QStringLiteral("DFM 101.2 FM"));
    EXPECT_EQ(header, QStringLiteral("12.\t[05.03.2021 21:14:07]\t.::DFM 101.2 FM::."));
    EXPECT_EQ(HistoryTitleLine(QStringLiteral("A - B")), QStringLiteral("\tA - B"));

    // Marking inserts " >>" between the number's dot and the tab.
    const QString marked = MarkHeader(header);
    EXPECT_EQ(marked, QStringLiteral("12. >>\t[05.03.2021 21:14:07]\t.::DFM 101.2 FM::."));
    EXPECT_FALSE(IsMarkedHeader(header));
    EXPECT_TRUE(IsMarkedHeader(marked));
    EXPECT_TRUE(IsMarkedHeader(QStringLiteral("9. >>\tx")));
    // Renumbering replaces only the number and keeps the marker.
    EXPECT_EQ(RenumberHeader(QStringLiteral("3. >>\t[x]"), 10), QStringLiteral("10. >>\t[x]"));
    // The part from the first TAB on is kept up to 255 characters.
    const QString longHeader = QStringLiteral("1.\t") + Repeat(u's', 400);
    // The tab plus 400 's' make 401 characters, cut to 255, after "1." (2) and " >>" (3), for 260
    // in all.
    EXPECT_EQ(MarkHeader(longHeader).size(), 2 + 3 + 255);
}

TEST(TitlesLogic, FavouritesAreTheTitlesAfterMarkedHeaders) {
    QStringList history{HistoryHeading};
    for (int n = 1; n <= 8; ++n) {
        const QString h = HistoryHeader(n, QStringLiteral("d t"), QStringLiteral("St"));
        history << (n == 3 || n == 7 ? MarkHeader(h) : h)
                << HistoryTitleLine(QStringLiteral("T%1").arg(n));
    }
    // Only titles under marked headers (3 and 7) are kept, renumbered from 1, with each title
    // line's tab placed after "n.".
    EXPECT_EQ(BuildFavourites(history),
              (QStringList{FavouritesHeading, QStringLiteral("1.\tT3"), QStringLiteral("2.\tT7")}));
    // A history with no marked header yields only the heading.
    EXPECT_EQ(BuildFavourites(HistoryOf({QStringLiteral("A"), QStringLiteral("B")})),
              QStringList{FavouritesHeading});
    // A title that itself holds ". >>" is taken as a title, not as a marker.
    QStringList odd{HistoryHeading, MarkHeader(QStringLiteral("1.\t[x]\t.::S::.")),
                    QStringLiteral("\tWho. >> knows"), QStringLiteral("2.\t[x]\t.::S::."),
                    QStringLiteral("\tPlain")};
    EXPECT_EQ(BuildFavourites(odd),
              (QStringList{FavouritesHeading, QStringLiteral("1.\tWho. >> knows")}));
}
