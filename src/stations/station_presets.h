#pragma once
// The twenty stations behind the buttons: the built-in table, the per-button files
// (StationsBtn/<index>.ini) that replace caption, name and link, and the fixplay.tmp marker
// through which a restart resumes the playing station. No widgets: the window shows what
// this holds.
#include <QString>
#include <array>

#include "stations/station_table.h"

class StationPresets {
public:
    const StationRow& row(int index) const { return table_.at(static_cast<size_t>(index)); }
    StationRow& row(int index) { return table_.at(static_cast<size_t>(index)); }
    static bool isButton(int index) { return index >= 0 && index < 20; }
    // The URLBox button: it plays the last link of the station archive, not a file of its own.
    static constexpr int ArchiveButton = 4;

    // Reads StationsBtn/<i>.ini of dataFolder for every button; captions are cut to
    // captionLength characters. The archive button keeps its caption and name.
    void readButtonFiles(const QString& dataFolder, int captionLength);

    // fixplay.tmp in dataFolder: the marker's station (-1 when there is none or it names no
    // number), the file deleted; and the marker written for a station.
    static bool hasResumeMarker(const QString& dataFolder);
    static int takeResumeMarker(const QString& dataFolder);
    // The marker's station without deleting the marker; -1 when there is none.
    static int peekResumeMarker(const QString& dataFolder);
    static void writeResumeMarker(const QString& dataFolder, int station);

private:
    std::array<StationRow, 20> table_ = defaultStationTable();
};
