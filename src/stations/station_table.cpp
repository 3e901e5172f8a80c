/*
 * Supplies the twenty buttons' default rows and decodes a button file into caption, name and URL,
 * choosing UTF-8 or the 8-bit code page by button index. It also builds hover hints and writes and
 * reads the fixplay marker as a decimal index. All functions are free, with no shared state.
 * parseButtonFile relies on isUtf8Button for the same index, so both must agree on which buttons
 * are UTF-8.
 */
#include "stations/station_table.h"

#include <QList>

#include "platform/codepage.h"

std::array<StationRow, 20> defaultStationTable() {
    // Row i belongs to button i. Rows 14 and 16 have empty captions; every other row has text on
    // its button.
    return {{
        {"NRJ", "Energy 104.2 FM", "Ctrl+1", "http://ic7.101.ru:8000/v1_1"},
        {"DFM", "DFM 101.2 FM", "Ctrl+2", "http://dfm.hostingradio.ru/dfm96.aacp"},
        {"Маруся", "Marusya FM", "Ctrl+3", "http://radio-holding.ru:9000/marusya_default"},
        {"SPDeep", "SOUNDPARK DEEP", "Ctrl+4", "http://listen.spdeep.ru:8000/spdeep128"},
        {"URLBox", "Архив радиостанций", "Ctrl+5", "<<Reserved>>"},
        {"МАРТ", "Радио Март Хиты 80-90-х", "Ctrl+6", "http://ice.radiomart.ru:8000/mart_hits128"},
        {"Nostalgie", "Nostalgie FM", "Ctrl+7",
         "http://nostalgie.hostingradio.ru:8000/nostalgie128"},
        {"Maximum", "Maximum", "Ctrl+8", "http://maximum.hostingradio.ru/maximum96.aacp"},
        {"Шансон", "Шансон", "Ctrl+9", "http://chanson.hostingradio.ru:8041/chanson128.mp3"},
        {"Русское", "Русское радио", "Ctrl+0", "http://rusradio.hostingradio.ru/rusradio96.aacp"},
        {"Медляк", "Медляк FM", "Ctrl+Alt+1", "http://ic7.101.ru:8000/v4_1"},
        {"DISCO", "DISCO HITS XX", "Ctrl+Alt+2", "http://ic7.101.ru:8000/v2_1"},
        {"Наше", "Наше радио 101.7 FM", "Ctrl+Alt+3",
         "http://nashe1.hostingradio.ru/nashe-128.mp3"},
        {"Record", "Radio Record", "Ctrl+Alt+4",
         "http://radiorecord.hostingradio.ru/rr_main96.aacp"},
        {"", "Душевное радио 105.7 FM", "Ctrl+Alt+5",
         "http://dusha.hostingradio.ru:8000/dushevnoe128"},
        {"Sputnik", "Радио СПУТНИК 105.1 FM", "Ctrl+Alt+6",
         "http://icecast.radiosputnik.ru/rian.voicerus"},
        {"", "Авторадио 90.3 FM", "Ctrl+Alt+7", "http://ic7.101.ru:8000/v3_1"},
        {"AH FM", "AH FM (Trance)", "Ctrl+Alt+8", "http://www.ah.fm/192k.m3u"},
        {"BS Radio", "Black Star Radio", "Ctrl+Alt+9",
         "http://blackstarradio.hostingradio.ru/bsr128.mp3"},
        {"ВестиFM", "Вести FM", "Ctrl+Alt+0",
         "http://icecast.vgtrk.cdnvideo.ru/vestifm_mp3_128kbps"},
    }};
}

bool isUtf8Button(int index) {
    // Nine indexes answer true: 0, 1, 3, 6, 7, 11, 13, 17 and 18. Every other index, including a
    // negative one or one past 19, is false and goes through the 8-bit code page.
    switch (index) {
        case 0:
        case 1:
        case 3:
        case 6:
        case 7:
        case 11:
        case 13:
        case 17:
        case 18:
            return true;
        default:
            return false;
    }
}

namespace {
// Lines of a text file: split at LF, a CR before it dropped (a lone CR also ends a line).
QList<QByteArray> textLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    QByteArray cur;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(cur);
            cur.clear();
            // Skipping the LF after a CR keeps CR LF as one break. Example: "a\r\nb\rc" gives a,
            // b, c rather than a, "", b, c.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            cur.append(c);
        }
    }
    // A last line without a break still counts. An empty remainder does not, so "a\n\n" gives a
    // and one empty line.
    if (!cur.isEmpty()) lines.append(cur);
    return lines;
}

QString decodeLine(QByteArray line, bool utf8) {
    if (!utf8) return codepage::fromAnsi(line);
    if (line.startsWith("\xEF\xBB\xBF")) line.remove(0, 3);  // byte-order mark of the file
    return QString::fromUtf8(line);
}
}  // namespace

ButtonFile parseButtonFile(const QByteArray& bytes, int index, int maxCaption) {
    const QList<QByteArray> lines = textLines(bytes);
    // Lines past the file's end read as empty bytes, so a one-line file yields an empty name and
    // URL.
    auto line = [&](int n) { return n < lines.size() ? lines[n] : QByteArray(); };
    const bool utf8 = isUtf8Button(index);
    ButtonFile file;
    // QString::left returns the whole string for a negative count. Clamping to 0 makes a negative
    // maxCaption give an empty caption instead.
    file.caption = decodeLine(line(0), utf8).left(qMax(0, maxCaption));
    file.name = decodeLine(line(1), utf8);
    // The URL stays raw bytes, so neither decoding applies to it.
    file.url = line(2);
    return file;
}

QString hoverHint(const StationRow& row) {
    // Example: hot key "Ctrl+1" and name "X" give "Ctrl+1 .::X::.".
    return row.hotKey + " .::" + row.name + "::.";
}

QByteArray fixPlayText(int activeStation) {
    // Example: 7 gives "7\r\n", which parseFixPlay reads back as 7 because CR ends the number.
    return QByteArray::number(activeStation) + "\r\n";
}

int parseFixPlay(const QByteArray& bytes) {
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    qsizetype j = i;
    if (j < bytes.size() && (bytes[j] == '-' || bytes[j] == '+')) ++j;
    // digits marks where the digits start, so j == digits means nothing but an optional sign was
    // found. In that case "+" and "" both give -1.
    const qsizetype digits = j;
    while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9') ++j;
    if (j == digits) return -1;
    // The number must end at a blank or the line end ("12abc" is no number).
    if (j < bytes.size() && !QByteArray(" \t\r\n").contains(bytes[j])) return -1;
    bool ok = false;
    // The slice starts at i, so it includes the sign. toInt clears ok on overflow, e.g.
    // "99999999999", which then also gives -1. A stored -1 cannot be told apart from no number.
    const int v = bytes.mid(i, j - i).toInt(&ok);
    return ok ? v : -1;
}
