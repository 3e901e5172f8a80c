/*
 * Holds the pure text rules of the title history. A Latin transliteration and a bounded
 * Levenshtein distance feed IsDifferentTitle, which compares a new title with the last one or two
 * title lines of a list laid out as a heading followed by header/title line pairs. Substring tests
 * decide which titles are excluded and which are silent. The remaining functions build, mark,
 * renumber and collect header lines in the "<n>.\t[date]\t.::station::." layout that
 * IsMarkedHeader and BuildFavourites parse back. The only state is the per-thread rows of
 * editDistance.
 */
#include "titles/title_logic.h"

#include <algorithm>
#include <array>

namespace titles {

namespace {

// Latin spellings of the lower-case letters а..я (U+0430..U+044F), in alphabet order.
constexpr std::array<const char*, 32> kLowerSpellings = {
    "a", "b", "v", "g", "d", "e",  "zh", "z",  "i",  "j",   "k", "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f", "kh", "c",  "ch", "sh", "sch", "y", "y", "y", "e", "yu", "ya"};

// Spelling of one character, or nullptr when it is not a Cyrillic letter of the table.
// Capitals take the spelling of their lower-case letter with the first character upper.
const char* SpellingOf(char16_t c, bool& capital) {
    capital = false;
    // The index is the offset from а, so ж (U+0436) is index 6, spelled "zh"; the table covers the
    // contiguous range а..я, and ё lies outside it.
    if (c >= u'а' && c <= u'я') return kLowerSpellings[c - u'а'];
    if (c == u'ё') return "e";
    // Capitals А..Я run parallel to the lower case, so the same offset finds the spelling.
    if (c >= u'А' && c <= u'Я') {
        capital = true;
        return kLowerSpellings[c - u'А'];
    }
    if (c == u'Ё') {
        capital = true;
        return "e";
    }
    return nullptr;
}

// Leading and trailing blanks and control characters (code <= 32) removed.
QString TrimControl(const QString& s) {
    // The two ends stop when they meet, so an all-blank text gives an empty string.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 32) ++b;
    while (e > b && s.at(e - 1).unicode() <= 32) --e;
    return s.mid(b, e - b);
}

bool ContainsAny(const QString& title, const QStringList& words) {
    for (const QString& w : words) {
        // An empty word would match every title, so it is skipped.
        if (!w.isEmpty() && title.contains(w, Qt::CaseSensitive)) return true;
    }
    return false;
}

qsizetype LeadingDigits(const QString& s) {
    qsizetype n = 0;
    while (n < s.size() && s.at(n).isDigit() && s.at(n).unicode() < 128) ++n;
    return n;
}

}  // namespace

QString transliterate(const QString& text) {
    QString out;
    // Reserves one and a half times the length, because a letter can become two or three
    // characters.
    out.reserve(text.size() + text.size() / 2);
    for (QChar ch : text) {
        bool capital = false;
        const char* sp = SpellingOf(ch.unicode(), capital);
        if (!sp) {
            out.append(ch);
            continue;
        }
        // Only the first character is raised, so Щ gives "Sch", not "SCH".
        out.append(capital ? QChar(QLatin1Char(sp[0])).toUpper() : QChar(QLatin1Char(sp[0])));
        for (const char* p = sp + 1; *p; ++p) out.append(QLatin1Char(*p));
    }
    return out;
}

int minOfThree(int x, int y, int z) {
    return std::min(x, std::min(y, z));
}

int editDistance(const QString& a, const QString& b) {
    // Two rows of the work area, used alternately; one pair per thread.
    thread_local std::array<std::array<int, editDistanceCut + 1>, 2> rows{};
    // Both lengths are cut at editDistanceCut, which also keeps every index inside the fixed rows
    // of editDistanceCut + 1 cells.
    const int la = static_cast<int>(std::min<qsizetype>(a.size(), editDistanceCut));
    const int lb = static_cast<int>(std::min<qsizetype>(b.size(), editDistanceCut));
    // An empty side costs one insertion for each character of the other.
    if (la == 0) return lb;
    if (lb == 0) return la;
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    int prev = 0;
    // The first row is the distance from the empty prefix of a: j insertions.
    for (int j = 0; j <= lb; ++j) rows[prev][j] = j;
    for (int i = 1; i <= la; ++i) {
        const int cur = 1 - prev;
        rows[cur][0] = i;
        for (int j = 1; j <= lb; ++j) {
            const int cost = pa[i - 1] == pb[j - 1] ? 0 : 1;
            // The minimum of deletion, insertion and substitution or match; for example, "kot" and
            // "kit" end at 1, from the single o/i substitution.
            rows[cur][j] = minOfThree(rows[prev][j] + 1, rows[cur][j - 1] + 1, rows[prev][j - 1] + cost);
        }
        prev = cur;
    }
    // After the last swap, prev points at the row filled last.
    return rows[prev][lb];
}

bool IsDifferentTitle(int typeCompare, int levenIndexMax, const QString& trackTitle,
                      const QStringList& history) {
    // Any mode outside 0..2 never counts as different.
    if (typeCompare < 0 || typeCompare > 2) return false;
    // Only the heading (or nothing): the first title is always new.
    if (history.size() < 3) return true;
    // The history's title lines start with TAB, so the title gets one for the comparison.
    const QString current = QLatin1Char('\t') + trackTitle;
    const QString& last = history.last();
    switch (typeCompare) {
        case 0: {
            const int d =
                editDistance(transliterate(current.toLower()), transliterate(last.toLower()));
            return d > levenIndexMax;
        }
        case 1:
            return current != last;
        default:
            // history.at(size - 3) is the title line of the entry before the newest: size - 1 is
            // the newest title and size - 2 its header.
            return current != last && current != history.at(history.size() - 3);
    }
}

bool IsExcludedText(const QString& title, const QStringList& words) {
    if (ContainsAny(title, words)) return true;
    const QString t = TrimControl(title);
    // A title that is only blanks, control characters or a lone dash also counts as excluded.
    return t.isEmpty() || t == QLatin1String("-");
}

bool HasSilentWordText(const QString& title, const QStringList& words) {
    return ContainsAny(title, words);
}

int HistoryNumberFor(int lineCount) {
    // A heading plus n pairs has 2n + 1 lines, so 5 lines give 3, the number of the next entry; 0
    // lines give 1.
    const int n = (lineCount + 1) / 2;
    return n == 0 ? 1 : n;
}

QString HistoryDateTime(const QDateTime& when, const QLocale& locale) {
    // The locale's long time format may carry a time-zone name ("t"); the history keeps
    // hours, minutes and seconds only.
    const QString longTime = locale.timeFormat(QLocale::LongFormat);
    QString fmt;
    bool quoted = false;
    for (QChar c : longTime) {
        // A quote toggles literal text, so a 't' inside quotes survives.
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        fmt.append(c);
    }
    // For example, "HH:mm:ss t" becomes "HH:mm:ss " and then "HH:mm:ss".
    fmt = fmt.simplified();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), fmt);
}

QString HistoryHeader(int number, const QString& dateTime, const QString& station) {
    return QString::number(number) + QStringLiteral(".\t[") + dateTime + QStringLiteral("]\t.::") +
           station + QStringLiteral("::.");
}

QString HistoryTitleLine(const QString& title) {
    return QLatin1Char('\t') + title;
}

bool IsMarkedHeader(const QString& header) {
    const qsizetype d = LeadingDigits(header);
    // For example, "12. >>\t[...]" has 2 digits followed by ". >>"; a header without a leading
    // number is tested from position 0.
    return header.mid(d, MarkedAfterNumber.size()) == MarkedAfterNumber;
}

QString MarkHeader(const QString& header) {
    qsizetype tab = header.indexOf(QLatin1Char('\t'));
    if (tab < 0) tab = header.size();
    // For example, "3.\t[...]" becomes "3. >>\t[...]"; without a TAB the marker goes at the end.
    return header.left(tab) + FavouriteMarker + header.mid(tab, 255);
}

QString RenumberHeader(const QString& header, int number) {
    // For example, "12. >>\t..." with number 4 becomes "4. >>\t...".
    return QString::number(number) + header.mid(LeadingDigits(header));
}

QStringList BuildFavourites(const QStringList& historyLines) {
    QStringList fav{FavouritesHeading};
    for (qsizetype i = 0; i < historyLines.size(); ++i) {
        // Any line holding ". >>" counts, not only header lines.
        if (!historyLines.at(i).contains(MarkedAfterNumber)) continue;
        if (i + 1 >= historyLines.size()) break;  // a marked header without its title line
        ++i;
        // fav.size() is 1 after the heading, so the first favourite gets 1; title lines begin with
        // TAB, giving "1.\t<title>".
        fav.append(QString::number(fav.size()) + QLatin1Char('.') + historyLines.at(i));
    }
    return fav;
}

QStringList DefaultExWords() {
    // Matching is by case-sensitive substring, so several spellings of one word are listed
    // separately.
    return {
        QStringLiteral("С ДОБРЫМ УТРОМ СЕГОДНЯ"),
        QStringLiteral("Реклама"),
        QStringLiteral("РЕКЛАМА"),
        QStringLiteral("реклама"),
        QStringLiteral("Новости"),
        QStringLiteral("новости"),
        QStringLiteral("ПРОГНОЗ ПОГОДЫ"),
        QStringLiteral("прогноз погоды"),
        QStringLiteral("Прогноз погоды"),
        QStringLiteral("Record Club"),
        QStringLiteral("Record Dance Radio"),
        QStringLiteral("НОВЫЙ ЧАС НА РАДИО"),
        QStringLiteral("ДУШЕВНОЕ РАДИО"),
        QStringLiteral("Подъёмники"),
        QStringLiteral("10 баллов"),
        QStringLiteral("&#"),
        QStringLiteral("СЕЙЧАС В ЭФИРЕ"),
        QStringLiteral("Technoblog"),
        QStringLiteral("Клуб путешествий"),
        QStringLiteral("promo_zaycev"),
        QStringLiteral("NOSTALGIE RUSSIA"),
        QStringLiteral("NOSTALGIE 1"),
        QStringLiteral("NOSTALGIE 2"),
        QStringLiteral("NOSTALGIE 3"),
        QStringLiteral("NOSTALGIE 4"),
        QStringLiteral("NOSTALGIE 5"),
        QStringLiteral("Nostalgie 1"),
        QStringLiteral("Nostalgie 2"),
        QStringLiteral("Nostalgie 3"),
        QStringLiteral("Nostalgie 4"),
        QStringLiteral("Nostalgie 5"),
        QStringLiteral("di.fm"),  // a trance station's web address in its jingles
        QStringLiteral("coming soon..."),
        QStringLiteral("intro Your"),
        QStringLiteral("introBest1"),
        QStringLiteral("introBest2"),
        QStringLiteral("introBest3"),
        // The next three catch titles whose byte-order-mark bytes were read as 8-bit text.
        QStringLiteral("яю"),
        QStringLiteral("Џ"),
        QStringLiteral("Ћ"),
        QStringLiteral("Чартова Дюжина"),
        QStringLiteral("СЕЙЧАС В ЭФИРЕ"),
        QStringLiteral("МАРУСЯ ФМ"),
        QStringLiteral("MARUSYa FM"),
        QStringLiteral(".jpeg"),
        QStringLiteral("\\/"),
        QStringLiteral("}"),
        QStringLiteral("{"),
        QStringLiteral("\"title\""),
        QStringLiteral("??"),
        QStringLiteral("Array"),
        QStringLiteral("101.ru"),  // a web radio service's address in its announcements
        QStringLiteral("СПОРТ"),
        QStringLiteral("ТОП_20"),
    };
}

QStringList DefaultSilentWords() {
    return {QStringLiteral("Реклама")};
}

}  // namespace titles
