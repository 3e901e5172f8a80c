#pragma once
// The station road of the main window: audio output set-up and teardown, the connection
// worker, volume and mute, buffering and the status line. The state below belongs to the
// main window and lives beside it (one PlaybackState per TForm1, a child object of it).
// Everything here runs on the GUI thread unless a comment says otherwise.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>

#include "stations/station_table.h"

class TForm1;
class GuiLink;
class HotKeyGrab;

class PlaybackState : public QObject {
    Q_OBJECT
public:
    explicit PlaybackState(TForm1* form);
    ~PlaybackState() override;

    TForm1* form;
    std::shared_ptr<GuiLink> link;  // the window handle workers send to

    // Stations
    std::array<StationRow, 20> StationTable = defaultStationTable();

    // Play time and status line
    QDateTime TitleStartTime = QDateTime::currentDateTime();
    int Bitrate = 0;
    QString StatusLine;
    int BufferFullFlag = 0;

    // Title and station-name decoding
    bool EncodingSwitchedTitle = false;
    bool EncodingSwitchedStation = false;

    // Volume and mute
    float SavedVolume = 0.0f;   // RadioVolume at the moment of muting
    float SystemVolume = 1.0f;  // computer volume (see the poll for which scale it holds)
    int FadeTarget = 0, FadeStep = 0, FadePosition = 0;
    bool FollowingSystemVolume = false;  // the poll is moving the computer-volume slider

    // Tray animation over ImageList1 while a station plays
    QTimer trayAnimation;
    int trayFrame = 0;
    bool trayAnimating() const { return trayAnimation.isActive(); }

    bool installed = false;  // installPlayback has connected the handlers

    // Global Alt+M while the output is open (X11 only)
    std::unique_ptr<HotKeyGrab> hotKey;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The window's playback state (created by installPlayback).
PlaybackState& pb(TForm1& f);

// Connects the controls, menu items and timers of the road to their handlers and creates
// the state; later calls do nothing. The window's creation runs it through its first step
// of the road (best right after the controls exist, before the settings set the sliders).
void installPlayback(TForm1& f);

// ---- Audio output ------------------------------------------------------------------------
// Opens the output; on failure shows why, asks the program to end and answers false.
bool bassactivate(TForm1& f);
void bassdeactivate(TForm1& f);
void Timer7Timer(TForm1& f);
void ShowAudioError(TForm1& f, const QString& text);
void GlobalMute(TForm1& f);  // the Alt+M hot key

// ---- Connection --------------------------------------------------------------------------
void SelectWave(TForm1& f);
// Starts one connection worker for url (also used by the archive reader).
void startConnectWorker(TForm1& f, const QByteArray& url);
// Connection workers still running (any thread).
int connectWorkersRunning();
// Reads the current stream's metadata and sends the title (worker or engine thread).
void ReadStreamTitle(const std::shared_ptr<GuiLink>& link, bool wait);

// ---- Tray --------------------------------------------------------------------------------
void startTrayAnimation(TForm1& f);
void stopTrayAnimation(TForm1& f);  // also gives the tray the idle icon (Image1)

// ---- Volume ------------------------------------------------------------------------------
void TrackBar1Change(TForm1& f);
void SetRadioVolNum(TForm1& f);
void muteOn(TForm1& f);
void muteOff(TForm1& f);
void N9Click(TForm1& f);
void Timer1Timer(TForm1& f);
void Timer2Timer(TForm1& f);
void Timer3Timer(TForm1& f);
void GetSystemVolume(TForm1& f);
void TrackBar2Change(TForm1& f);
void SetSystemVolNum(TForm1& f);
void SetSystemVolume(TForm1& f);
void Label1Click(TForm1& f);
void Label2Click(TForm1& f);

// ---- Buffering and status line -------------------------------------------------------
// Panel3's caption: the status line or a hint (a label inside the panel).
QString panelCaption(TForm1& f);
void setPanelCaption(TForm1& f, const QString& text);
void TrackBar4Change(TForm1& f);
void bufferHint(TForm1& f);
// The settings hold a full buffer (PreLoading 99 read from the file): slider at -100.
void enterFullBuffer(TForm1& f);
void bitratecalc(TForm1& f);
void BitCodInPanel(TForm1& f);
void Timer6Timer(TForm1& f);
void Timer9Timer(TForm1& f);
