#pragma once
// The twenty station buttons' rows: caption, station name, hot-key text, stream URL; the
// per-button files (StationsBtn/<index>.ini) that replace caption, name and URL; and the
// fixplay.tmp marker through which a restart resumes the playing station. Pure logic.
#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

struct StationRow {
    QString caption;  // text on the button; empty for the logo buttons 14 and 16
    QString name;     // becomes stationName when the button starts its station
    QString hotKey;   // keyboard shortcut shown in the hover hint
    QByteArray url;   // 8-bit stream URL handed to the connection worker
};

// The defaults of the twenty buttons.
std::array<StationRow, 20> defaultStationTable();

// Buttons whose per-button file lines are decoded as UTF-8 (the others: Windows-1251).
bool isUtf8Button(int index);

// Contents of one per-button file: caption (already cut to maxCaption characters), station
// name and URL bytes. Missing lines read as empty texts; text after line 3 is ignored.
struct ButtonFile {
    QString caption;
    QString name;
    QByteArray url;
};
ButtonFile parseButtonFile(const QByteArray& bytes, int index, int maxCaption);

// Hover hint of a button: hot key + " .::" + station name + "::.".
QString hoverHint(const StationRow& row);

// fixplay.tmp: the index of the active station and a line end.
QByteArray fixPlayText(int activeStation);
// The start station read from the marker: -1 when the text holds no integer.
int parseFixPlay(const QByteArray& bytes);
