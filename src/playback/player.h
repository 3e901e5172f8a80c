#pragma once
// The player: the audio output, the stream of the station being played and its connection,
// the station's name and title as the stream gives them, the title and station-name
// encodings, the status line and the play time. It knows no window: what happens is told
// through Qt signals, all emitted on the GUI thread, and the application shows it.
//
// Threads: a connection runs on a worker thread of its own (connect_worker.cpp), and the
// engine calls back on its threads; both hand their results to the GUI thread through the
// player's GuiLink. The stream handle, the stream kind and the volume are the only values
// those threads touch directly (atomics, or under the link's lock).
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// The engine's handle of a stream (its StreamHandle).
using StreamHandle = std::uint32_t;

class GuiLink;
class HotKeyGrab;

class Player : public QObject {
    Q_OBJECT
public:
    explicit Player(QObject* parent = nullptr);
    // Detaches the link (workers and engine callbacks that report later find no player)
    // and releases the output.
    ~Player() override;

    // ---- Audio output -----------------------------------------------------------------
    // Opens the output; on failure emits outputFailed and answers false.
    bool openOutput();
    // Releases the output: every stream goes, a connection still opening ends quietly.
    void closeOutput();
    bool outputActive() const { return outputActive_; }
    // For tests without a sound server: the output counts as open or closed.
    void setOutputActive(bool on) { outputActive_ = on; }
    // The output is released a few seconds after the radio stops, unless a station starts.
    void scheduleOutputRelease();
    void cancelOutputRelease();

    // ---- The stream -------------------------------------------------------------------
    StreamHandle stream() const { return stream_.load(); }
    void setStream(StreamHandle h) { stream_ = h; }  // the connection worker's new stream
    const std::atomic<StreamHandle>* streamHandle() const { return &stream_; }
    void freeStream();  // frees the current stream (its handle stays until replaced)
    void stopStream();  // frees the current stream and forgets its handle
    // "flac" or "mp3": what the connection opened.
    QString streamKind() const;
    void setStreamKind(const QString& kind);
    // The radio volume the stream plays at (0..1); slideVolume moves the playing stream there.
    void setVolume(float volume) { volume_ = volume; }
    float volume() const { return volume_.load(); }
    void slideVolume(unsigned milliseconds);
    // Slides the playing stream's own volume to silence; volume() stays as it is, so the next
    // station plays at the radio volume again. Nothing without a stream.
    void fadeStreamOut(unsigned milliseconds);

    // ---- Connection -------------------------------------------------------------------
    // Starts one connection worker for url; the output must be open.
    void startConnection(const QByteArray& url);
    bool isConnecting() const { return connecting_; }
    void setConnecting(bool on) { connecting_ = on; }
    // Connection workers still running (any thread).
    static int workersRunning();
    // The share of the network buffer (percent) that must be filled before playing.
    void setPreBufferShare(int percent) { preBufferShare_ = percent; }
    int preBufferShare() const { return preBufferShare_; }

    // ---- Station, title, encodings ----------------------------------------------------
    int station() const { return station_; }
    void setStation(int index, const QString& name);
    QString stationName() const { return stationName_; }
    void setStationName(const QString& name) { stationName_ = name; }
    QString trackTitle() const { return trackTitle_; }
    void setTrackTitle(const QString& title) { trackTitle_ = title; }
    // Set when a station is chosen, cleared by its first title.
    bool stationJustStarted() const { return stationJustStarted_; }
    void setStationJustStarted(bool on) { stationJustStarted_ = on; }
    // Until the first station of the run is chosen.
    bool nothingPlayedYet() const { return nothingPlayedYet_; }
    void markSomethingPlayed() { nothingPlayedYet_ = false; }
    // The proxy the streams opened from now on go through: "login:password@address:port"
    // or "address:port" (UTF-8); empty for direct connections. Handed to the engine now
    // and again whenever the output opens.
    void setProxy(const QByteArray& text);

    bool titleAnsi() const { return titleAnsi_; }
    bool stationAnsi() const { return stationAnsi_; }
    QString titleEncodingName() const { return titleEncodingName_; }
    QString stationEncodingName() const { return stationEncodingName_; }
    void resetEncodings();  // both decoded as UTF-8
    // Switches the title's (station = false) or the station name's encoding between UTF-8
    // and Windows-1251, once per connection: false when it was already switched. Holds back
    // the lost-signal restart until the reconnection that follows is over.
    bool switchEncoding(bool station);

    // ---- Status line, bitrate, play time ----------------------------------------------
    // Reads the bitrate and the stream's format and emits statusLineChanged.
    void refreshStatus(bool mustShow = false);
    void clearStatus();  // bitrate and status line
    void clearStatusLine() { statusLine_.clear(); }
    QString statusLine() const { return statusLine_; }
    int bitrate() const { return bitrate_; }
    QDateTime titleStartTime() const { return titleStartTime_; }
    void restartPlayTime() { titleStartTime_ = QDateTime::currentDateTime(); }
    void setPlayTimeRunning(bool on);  // the play-time tick; an enabled tick keeps its rhythm
    void stopChecks();                 // play-time tick and bitrate check stop

    // The once-a-second check: bitrate, status line, and a lost signal.
    void checkBitrate();
    // The worker's last step: the encoding switches are over.
    void endEncodingSwitches() { titleSwitched_ = stationSwitched_ = false; }

    // For tests: the link workers report through.
    const std::shared_ptr<GuiLink>& link() const { return link_; }

    // Timers, named by what they wait for or repeat.
    QTimer outputReleaseDelay;  // 3 s after the radio stopped: the output is released
    QTimer bitrateCheck;        // every second: bitrate, status line, lost signal
    QTimer playTimeTick;        // every 100 ms: the play time

signals:
    // The output.
    void outputOpened();
    void outputClosed();
    // The output cannot be opened: the message to show, and whether it is the critical
    // version mismatch (no owner window) rather than a missing device.
    void outputFailed(const QString& message, bool critical);
    void globalMuteKeyPressed();  // Alt+M while the output is open

    // A connection, in the order they come.
    void connecting();                     // the attempt begins
    void connectionFailed(int errorCode);  // nothing could be opened
    void connectionAborted();              // the output went away while it opened
    void bufferingProgress(int percent);
    void bufferingComplete();                          // the station starts playing
    void stationNameReceived(const QByteArray& name);  // 8-bit, as the header gives it
    void titleReceived(const QByteArray& title);       // 8-bit, as the stream gives it
    void headersReceived(const QByteArray& headers);   // the server's header block
    void streamReady();                                // the title sync is in place
    void connectionFinished();                         // the worker's last step is over

    // Status line and play time.
    void statusLineChanged(const QString& line, bool mustShow);
    void playTimeChanged(const QString& elapsed);
    // The bitrate fell below 2 kbit/s while no encoding switch was reconnecting.
    void signalLost();

private:
    std::shared_ptr<GuiLink> link_;
    std::atomic<StreamHandle> stream_{0};
    std::atomic<float> volume_{0.2f};
    mutable std::mutex streamKindMutex_;
    QString streamKind_ = QStringLiteral("mp3");
    bool outputActive_ = false;
    bool connecting_ = false;
    int preBufferShare_ = 50;
    QByteArray proxy_;  // empty: direct connections
    std::unique_ptr<HotKeyGrab> hotKey_;

    int station_ = -1;
    QString stationName_;
    QString trackTitle_;
    bool stationJustStarted_ = false;
    bool nothingPlayedYet_ = true;

    bool titleAnsi_ = false, stationAnsi_ = false;
    QString titleEncodingName_ = QStringLiteral("UTF-8");
    QString stationEncodingName_ = QStringLiteral("UTF-8");
    bool titleSwitched_ = false, stationSwitched_ = false;

    int bitrate_ = 0;
    QString statusLine_;
    QDateTime titleStartTime_ = QDateTime::currentDateTime();
};
