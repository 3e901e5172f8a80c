#pragma once
// The twenty station buttons of the main window: the click that starts or stops a station,
// the start-up play routine, the active and hovered look, the per-button files and the
// fixplay.tmp marker. GUI thread only.
#include <QString>

class TForm1;

// Click handler of every station button (index = the button's tag), after the button's
// down state has been toggled.
void SpeedButton0Click(TForm1& f, int index);

// Start-up play: presses button StartStation and starts its station; StartStation outside
// 0..19 starts nothing.
void playSB(TForm1& f);
void play(TForm1& f);

// fixplay.tmp in the data folder.
int ReadBtnPlay(TForm1& f);    // the marker's station index (-1 if none); deletes the file
void WriteBtnPlay(TForm1& f);  // writes ActiveStation

// Reads StationsBtn/<i>.ini for every button (once, during the window's creation).
void ReadCfgStBtn(TForm1& f);
// Puts the table's captions (and the logos of 14 and 16) on the buttons.
void applyStationCaptions(TForm1& f);

void NewFontColor(TForm1& f);
void ComBackFontColor(TForm1& f);
void BitmapOnSB14(TForm1& f);
void BitmapOnSB16(TForm1& f);

// The button of ActiveStation back to its normal look and up (connection error, stop).
void releaseActiveButton(TForm1& f);

// Mouse over / leaving a station button.
void SpeedButton0MouseMove(TForm1& f, int index);
void SpeedButton0MouseLeave(TForm1& f, int index);
