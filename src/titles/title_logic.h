#pragma once
// Pure logic of the track-title subsystem: transliteration and edit distance for the
// repeat decision, the exclusion and silent-word tests, the listening-history entry
// layout and numbering, and the favourites list built from a history. Nothing here
// knows a widget or a file; everything is reachable from unit tests.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace titles {

// Line 1 of the listening history.
inline const QString HistoryHeading = QStringLiteral("Последнее из прослушанного:");
// Line 1 of the favourites file.
inline const QString FavouritesHeading = QStringLiteral("Избранное:");
// The favourite marker, placed in a header line right after "<number>.".
inline const QString FavouriteMarker = QStringLiteral(" >>");
// What a marked header holds after its number: "." and the marker.
inline const QString MarkedAfterNumber = QStringLiteral(". >>");

// Texts are compared only up to this many UTF-16 code units.
inline constexpr int editDistanceCut = 99;

// Every Cyrillic letter replaced by its Latin spelling (ж -> zh, Щ -> Sch); all other
// characters stay.
QString transliterate(const QString& text);

int minOfThree(int x, int y, int z);

// Levenshtein distance (unit costs, exact UTF-16 code units) of the first 99 code units
// of a and b. Works in two preallocated rows per thread: no allocation per call.
int editDistance(const QString& a, const QString& b);

// Whether a title counts as different from the history by the comparison mode:
// 0 edit distance of the transliterated lower-case texts above levenIndexMax;
// 1 TAB + title differs from the last line; 2 TAB + title equals neither the last line
// nor the title line of the entry before; any other mode: never different.
// An empty history (heading only) makes every title different in modes 0..2.
bool IsDifferentTitle(int typeCompare, int levenIndexMax, const QString& trackTitle,
                      const QStringList& history);

// The title contains one of the words (case-sensitive substring, empty words never
// match), or is blank or "-" once leading and trailing blanks and control characters are
// removed.
bool IsExcludedText(const QString& title, const QStringList& words);

// The title contains one of the words (case-sensitive substring; empty words never match;
// nothing trimmed).
bool HasSilentWordText(const QString& title, const QStringList& words);

// The number a new entry gets from the list's line count: half of it rounded up, at least 1.
int HistoryNumberFor(int lineCount);

// Date and time of a history header: the locale's short date, a blank, the locale's time
// with seconds (without a time-zone name).
QString HistoryDateTime(const QDateTime& when, const QLocale& locale = QLocale::system());

// Header line of an entry: "<number>.", TAB, "[<date time>]", TAB, ".::<station>::.".
QString HistoryHeader(int number, const QString& dateTime, const QString& station);
// Title line of an entry: TAB and the title.
QString HistoryTitleLine(const QString& title);

// The header carries the favourite marker right after its leading number.
bool IsMarkedHeader(const QString& header);
// The header with the marker inserted before its first TAB; the rest (from that TAB on)
// is kept up to 255 characters.
QString MarkHeader(const QString& header);
// The header with its leading number replaced.
QString RenumberHeader(const QString& header, int number);

// Favourites from the lines of a history file: the heading, then for each line holding
// ". >>" the following line, numbered 1, 2, ... as "<n>." + that line.
QStringList BuildFavourites(const QStringList& historyLines);

// The lists a fresh data folder starts with.
QStringList DefaultExWords();
QStringList DefaultSilentWords();

}  // namespace titles
