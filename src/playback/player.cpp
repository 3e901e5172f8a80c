// The player's output, stream, encodings, status line and play time; the connection worker
// is in connect_worker.cpp.
#include "playback/player.h"

#include <QCoreApplication>

#include "audio/bass.h"
#include "core/named_timer.h"
#include "playback/display_trace.h"
#include "playback/gui_link.h"
#include "playback/hotkey_x11.h"
#include "playback/status_text.h"
#include "playback/stream_title.h"

Player::Player(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("player"));
    link_ = std::make_shared<GuiLink>(this);
    setUpTimer(outputReleaseDelay, this, "outputReleaseDelay", 3000);
    setUpTimer(bitrateCheck, this, "bitrateCheck", 1000);
    setUpTimer(playTimeTick, this, "playTimeTick", 100);
    connect(&outputReleaseDelay, &QTimer::timeout, this, [this] {
        outputReleaseDelay.stop();
        closeOutput();
    });
    connect(&bitrateCheck, &QTimer::timeout, this, &Player::checkBitrate);
    connect(&playTimeTick, &QTimer::timeout, this, [this] {
        emit playTimeChanged(playTimeText(titleStartTime_, QDateTime::currentDateTime()));
    });
    // Workers that report after the event loop has ended find no player.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { link_->detach(); });
}

Player::~Player() {
    link_->detach();
    // Whoever listened has gone or is going: the release below is told to no one.
    blockSignals(true);
    if (outputActive_) closeOutput();
    hotKey_.reset();
}

// ---- Output ------------------------------------------------------------------------------

bool Player::openOutput() {
    if ((BASS_GetVersion() >> 16) != BASSVERSION) {
        emit outputFailed(QStringLiteral("Загружена некорректная версия BASS.DLL"), true);
        return false;
    }
    // The engine plays every stream at its own rate: one attempt on the default device tells
    // all (trying other rates would only repeat a failed connection to the sound server).
    if (!BASS_Init(-1, 44100, BASS_DEVICE_DSOUND, this, nullptr)) {
        emit outputFailed(QStringLiteral("Звуковое устройство не обнаружено") + "\r\n" +
                              "(error code: " + QString::number(BASS_ErrorGetCode()) + ")",
                          false);
        return false;
    }
    BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 1);
    BASS_SetConfig(BASS_CONFIG_NET_PREBUF, 0);
    setProxy(proxy_);
    emit outputOpened();
    outputActive_ = true;
    // Global Alt+M; a failure to grab is silent.
    hotKey_ = std::make_unique<HotKeyGrab>([this] {
        traceDisplay("HotKey", "Alt+M");
        emit globalMuteKeyPressed();
    });
    traceDisplay("Output", "open");
    return true;
}

void Player::setProxy(const QByteArray& text) {
    proxy_ = text;
    BASS_SetConfigPtr(BASS_CONFIG_NET_PROXY, proxy_.isEmpty() ? nullptr : proxy_.constData());
}

void Player::closeOutput() {
    outputReleaseDelay.stop();
    bitrateCheck.stop();
    // A worker still connecting sees the new generation and ends quietly; the release
    // below aborts its open.
    ++link_->outputGeneration;
    BASS_Free();
    const bool wasOpen = outputActive_;
    outputActive_ = false;
    hotKey_.reset();
    emit outputClosed();
    if (wasOpen) traceDisplay("Output", "closed");
}

void Player::scheduleOutputRelease() {
    if (outputActive_) outputReleaseDelay.start();
}

void Player::cancelOutputRelease() {
    outputReleaseDelay.stop();
}

// ---- Stream ------------------------------------------------------------------------------

void Player::freeStream() {
    BASS_StreamFree(stream_.load());
}

void Player::stopStream() {
    const HSTREAM h = stream_.exchange(0);
    if (h != 0) BASS_StreamFree(h);
}

QString Player::streamKind() const {
    std::lock_guard<std::mutex> lock(streamKindMutex_);
    return streamKind_;
}

void Player::setStreamKind(const QString& kind) {
    std::lock_guard<std::mutex> lock(streamKindMutex_);
    streamKind_ = kind;
}

void Player::slideVolume(unsigned milliseconds) {
    BASS_ChannelSlideAttribute(stream_.load(), BASS_ATTRIB_VOL, volume_.load(), milliseconds);
}

void Player::fadeStreamOut(unsigned milliseconds) {
    if (const StreamHandle h = stream_.load())
        BASS_ChannelSlideAttribute(h, BASS_ATTRIB_VOL, 0.0f, milliseconds);
}

void Player::setStation(int index, const QString& name) {
    station_ = index;
    stationName_ = name;
}

// ---- Encodings ---------------------------------------------------------------------------

void Player::resetEncodings() {
    titleAnsi_ = stationAnsi_ = false;
    titleEncodingName_ = stationEncodingName_ = QStringLiteral("UTF-8");
}

bool Player::switchEncoding(bool station) {
    bool& switched = station ? stationSwitched_ : titleSwitched_;
    // A refused switch reconnects nothing, so it holds back no lost-signal restart either.
    if (switched) return false;
    link_->EncodingReconnect = 1;
    bool& ansi = station ? stationAnsi_ : titleAnsi_;
    ansi = !ansi;
    (station ? stationEncodingName_ : titleEncodingName_) = encodingName(ansi);
    switched = true;
    return true;
}

// ---- Status line, play time ----------------------------------------------------------------

void Player::refreshStatus(bool mustShow) {
    const HSTREAM h = stream_.load();
    bitrate_ =
        bitrateFromEnd(static_cast<int64_t>(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END)));
    BASS_CHANNELINFO info{};
    if (!BASS_ChannelGetInfo(h, &info)) info = BASS_CHANNELINFO{};  // no stream: zeros
    statusLine_ = statusLineText(streamKind(), info.chans, bitrate_, info.freq, info.origres,
                                 titleEncodingName_, stationEncodingName_);
    emit statusLineChanged(statusLine_, mustShow);
}

void Player::clearStatus() {
    bitrate_ = 0;
    statusLine_.clear();
}

void Player::checkBitrate() {
    refreshStatus();
    if (bitrate_ < 2 && link_->EncodingReconnect == 0) emit signalLost();
}

void Player::setPlayTimeRunning(bool on) {
    if (!on)
        playTimeTick.stop();
    else if (!playTimeTick.isActive())
        playTimeTick.start();
}

void Player::stopChecks() {
    playTimeTick.stop();
    bitrateCheck.stop();
}
