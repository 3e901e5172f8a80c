#pragma once
// The twenty station buttons of the main window: the click that starts or stops a station,
// the start-up play routine, the active and hovered look, the per-button files and the
// fixplay.tmp marker. GUI thread only.
#include <QString>

class MainWindow;

// Click handler of every station button (index = the button's tag), after the button's
// down state has been toggled.
void onStationButtonClicked(MainWindow& f, int index);

// Start-up play: presses button startStation and starts its station; startStation outside
// 0..19 starts nothing.
void pressAndPlayStartStation(MainWindow& f);
void play(MainWindow& f);

// fixplay.tmp in the data folder.
int takeResumeMarker(MainWindow& f);    // the marker's station index (-1 if none); deletes the file
void writeResumeMarker(MainWindow& f);  // writes activeStation

// Reads StationsBtn/<i>.ini for every button (once, during the window's creation).
void readButtonFiles(MainWindow& f);
// Puts the table's captions (and the logos of 14 and 16) on the buttons.
void applyStationCaptions(MainWindow& f);

void highlightActiveButton(MainWindow& f);
void unhighlightActiveButton(MainWindow& f);
void showLogoOnButton14(MainWindow& f);
void showLogoOnButton16(MainWindow& f);

// The button of activeStation back to its normal look and up (connection error, stop).
void releaseActiveButton(MainWindow& f);

// Mouse over / leaving a station button.
void onStationButtonHovered(MainWindow& f, int index);
void onStationButtonLeft(MainWindow& f, int index);
