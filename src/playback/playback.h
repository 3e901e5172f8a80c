#pragma once
// The station road of the main window: audio output set-up and teardown, the connection
// worker, volume and mute, buffering and the status line. The state below belongs to the
// main window and lives beside it (one PlaybackState per MainWindow, a child object of it).
// Everything here runs on the GUI thread unless a comment says otherwise.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>

#include "stations/station_table.h"

class MainWindow;
class GuiLink;
class HotKeyGrab;

class PlaybackState : public QObject {
    Q_OBJECT
public:
    explicit PlaybackState(MainWindow* form);
    ~PlaybackState() override;

    MainWindow* form;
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
    float SavedVolume = 0.0f;   // radioVolume at the moment of muting
    float SystemVolume = 1.0f;  // computer volume (see the poll for which scale it holds)
    int FadeTarget = 0, FadeStep = 0, FadePosition = 0;
    bool FollowingSystemVolume = false;  // the poll is moving the computer-volume slider

    // Tray animation over trayAnimationFrames while a station plays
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
PlaybackState& pb(MainWindow& f);

// Connects the controls, menu items and timers of the road to their handlers and creates
// the state; later calls do nothing. The window's creation runs it through its first step
// of the road (best right after the controls exist, before the settings set the sliders).
void installPlayback(MainWindow& f);

// ---- Audio output ------------------------------------------------------------------------
// Opens the output; on failure shows why, asks the program to end and answers false.
bool openAudioOutput(MainWindow& f);
void closeAudioOutput(MainWindow& f);
void onOutputReleaseDelayTimeout(MainWindow& f);
void showAudioError(MainWindow& f, const QString& text);
void onGlobalMuteKey(MainWindow& f);  // the Alt+M hot key

// ---- Connection --------------------------------------------------------------------------
void connectSelectedStation(MainWindow& f);
// Starts one connection worker for url (also used by the archive reader).
void startConnectWorker(MainWindow& f, const QByteArray& url);
// Connection workers still running (any thread).
int connectWorkersRunning();
// Reads the current stream's metadata and sends the title (worker or engine thread).
void readStreamTitle(const std::shared_ptr<GuiLink>& link, bool wait);

// ---- Tray --------------------------------------------------------------------------------
void startTrayAnimation(MainWindow& f);
void stopTrayAnimation(MainWindow& f);  // also gives the tray the idle icon (Image1)

// ---- Volume ------------------------------------------------------------------------------
void onRadioVolumeSliderChanged(MainWindow& f);
void showRadioVolume(MainWindow& f);
void switchMuteState(MainWindow& f);
void startStepwiseFadeIn(MainWindow& f);
void toggleMute(MainWindow& f);
void onSystemVolumePollTimeout(MainWindow& f);
void onMuteBlinkTimeout(MainWindow& f);
void onFadeStepTimeout(MainWindow& f);
void readSystemVolume(MainWindow& f);
void onSystemVolumeSliderChanged(MainWindow& f);
void showSystemVolume(MainWindow& f);
void applySystemVolume(MainWindow& f);
void Label1Click(MainWindow& f);
void Label2Click(MainWindow& f);

// ---- Buffering and status line -------------------------------------------------------
// statusLine's caption: the status line or a hint (a label inside the panel).
QString panelCaption(MainWindow& f);
void setPanelCaption(MainWindow& f, const QString& text);
void onBufferSliderChanged(MainWindow& f);
void updateBufferHint(MainWindow& f);
// The settings hold a full buffer (PreLoading 99 read from the file): slider at -100.
void enterFullBuffer(MainWindow& f);
void updateBitrateAndStatus(MainWindow& f);
void showStatusLine(MainWindow& f);
void onPlayTimeTickTimeout(MainWindow& f);
void onBitrateCheckTimeout(MainWindow& f);
