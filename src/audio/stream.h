#pragma once
// One radio channel: its network source, its decoder and, once played, its decoding thread
// that applies the volume attribute, keeps the network buffer level steady against clock
// drift, writes to PulseAudio, keeps the recent samples for the spectrum, and fires the
// metadata syncs when the audio after a metadata block is heard.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/bass.h"
#include "audio/decoder.h"
#include "audio/format_sniff.h"
#include "audio/net_source.h"
#include "audio/volume_slide.h"

namespace audio {

class PulseContext;

// Metadata blocks as the download thread finds them, waiting for the decoder to place them.
// A block that repeats the text before it is no news and is dropped; at most kMaxPending
// texts wait, a newer one replacing the newest waiting when they are that many.
struct MetaInbox {
    static constexpr size_t kMaxPending = 32;
    std::mutex m;
    std::deque<MetaEvent> events;
    std::string last;  // the text of the latest block received

    void push(const MetaEvent& ev);  // takes the lock
};

// An open network connection with what was learnt while opening it.
struct Connection {
    std::unique_ptr<NetSource> net;
    std::shared_ptr<MetaInbox> inbox;
    std::string statusAndHeaders;
    Sniffed sniffed;
};

// Frames of exact digital silence (every channel 0) at the start of interleaved audio, at
// most `limit`.
size_t silentFrames(const float* data, size_t frames, uint32_t channels, size_t limit);

// Keeps the network buffer level near where playback started: when the smoothed level
// wanders off by more than a band, one frame in every 1000 is dropped (buffer too full)
// or repeated (running low) until it is back. Pure logic, fed with buffer levels.
class DriftControl {
public:
    // level: buffered share 0..1; frames: frames in the block about to be played.
    // Returns -1 (drop), +1 (repeat) or 0.
    int update(double level, size_t frames, uint32_t rate);
    int mode() const { return mode_; }

private:
    bool haveTarget_ = false;
    double target_ = 0.5;
    double smooth_ = 0.0;
    int mode_ = 0;
};

// Frames driftCopy() writes for a block of `frames` in `mode` with the counter at `counter`:
// one more (repeat) or one fewer (drop) each time the counter reaches 1000.
size_t driftOutputFrames(size_t frames, int mode, size_t counter);

// Copies a block of interleaved frames to `out`, scaled by a gain that moves from g0 to g1
// over the block, repeating (mode +1) or dropping (mode -1) every 1000th frame; counter
// carries the count from block to block. `out` must hold driftOutputFrames() frames.
// Returns the frames written.
size_t driftCopy(const float* in, size_t frames, uint32_t channels, int mode, size_t& counter,
                 float g0, float g1, float* out);

class Stream : public std::enable_shared_from_this<Stream> {
public:
    using EndedFn = std::function<void(DWORD handle)>;
    using SyncFn = std::function<void(DWORD handle, const std::string& meta)>;

    Stream(DWORD handle, DWORD flags, Connection conn, PulseContext& pulse);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Opens the decoder on the connection; false when it is no audio we can decode.
    bool openDecoder();

    DWORD handle() const { return handle_; }
    DWORD flags() const { return flags_; }
    NetSource& net() { return *conn_.net; }

    void play(EndedFn onEnded, SyncFn onMeta);
    void pause();
    void abort();  // any thread: the decoding thread ends soon after
    bool isPlaying() const { return started_ && !ended_ && !paused_; }
    DWORD activeState() const;

    uint32_t rate() const { return rate_; }
    uint32_t channels() const { return channels_; }
    uint32_t bits() const { return bits_; }
    uint64_t bytesRead() const { return bytesRead_; }
    Container sniffedContainer() const { return conn_.sniffed.container; }
    bool isFlac() const { return conn_.sniffed.flac; }

    // Tag blocks as copies ("a\0b\0\0"); empty when there are none.
    std::string httpTags() const { return httpTags_; }
    std::string icyTags() const { return icyTags_; }
    std::string metaTag();  // the metadata of what is heard now (or the first block)

    void setVolume(float v);
    void slideVolume(float v, uint32_t ms);
    float volume() const;

    // Magnitudes of the samples at the output's current play position; false when there
    // is nothing playing yet.
    bool fft(size_t n, float* out);

private:
    struct Scheduled {
        std::string text;
        int64_t usec;  // output time from which the audio after the block is heard
    };
    void run();
    void onAudio(const float* data, size_t frames, uint32_t rate, uint32_t channels, uint64_t pos,
                 class PulseStream& out);
    void flush(class PulseStream& out);
    // A new output at rate and channels; the frames waiting in block_ go to it first.
    bool openOutput(class PulseStream& out, uint32_t rate, uint32_t channels);
    // The server dropped the output: true when a new one on the default device took over.
    bool reopenDroppedOutput(class PulseStream& out);
    void placeMeta(uint64_t pos);
    void fireDueMeta(int64_t playedUsec, bool all);
    void applyMeta(const std::string& text);                                    // lock held
    void rememberSamples(const float* data, size_t frames, uint32_t channels);  // lock held
    int64_t playedUsecNow(int64_t nowUsec) const;                               // lock held
    int64_t volumeClockMs(int64_t nowUsec) const;                               // lock held

    const DWORD handle_;
    const DWORD flags_;
    Connection conn_;
    PulseContext& pulse_;
    DecoderPtr dec_{nullptr, nullptr};
    std::thread thread_;
    EndedFn onEnded_;
    SyncFn onMeta_;

    std::atomic<bool> abort_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> starving_{false};
    std::atomic<uint64_t> bytesRead_{0};
    uint32_t rate_ = 0, channels_ = 0, bits_ = 0;
    std::string httpTags_, icyTags_;  // set in the constructor, never changed

    mutable std::mutex m_;  // guards everything below
    std::condition_variable pauseCv_;
    VolumeSlide volume_{1.0f};
    int64_t volumeReadLeadMs_ = 0;   // the volume clock's lead when the last slide began
    bool slideAwaitsOutput_ = false;  // the last slide began before there was any output
    std::string meta_;  // the metadata heard now
    bool haveMeta_ = false;
    std::deque<Scheduled> scheduled_;
    // Spectrum history: the last samples written to the output, mono, and the output clock.
    std::vector<float> history_;
    uint64_t historyFrames_ = 0;  // frames written to the current output
    uint32_t historyRate_ = 0;
    int64_t measuredPlayedUsec_ = 0;  // play position last read from the output...
    int64_t measuredAtUsec_ = 0;      // ...and when (steady clock)
    int64_t outputWrittenUsec_ = 0;   // output time handed to the current output (or pending)
    bool outputRunning_ = false;
    // Only touched by the decoding thread.
    int64_t writtenUsec_ = 0;     // output time written so far, over all outputs
    int64_t outputBaseUsec_ = 0;  // writtenUsec_ when the current output was opened
    uint64_t outputFrames_ = 0;   // frames handed to the current output (or pending)
    size_t pendingFrames_ = 0;    // frames in block_ not yet written
    bool leadingSilence_ = true;  // still at the start: digital silence is skipped
    size_t leadingDropped_ = 0;   // frames skipped so far
    int64_t decodedUsec_ = 0;     // audio decoded so far
    DriftControl drift_;
    size_t driftCount_ = 0;
    std::vector<float> block_;
    // When a dropped output was last replaced (steady clock; decoding thread).
    int64_t outputReopenedUsec_ = 0;
};

// Runs sync callbacks one after another on an engine thread of their own, so a slow
// callback never holds up the sound.
void dispatchSync(std::function<void()> fn);

// Waits until every decoding thread has ended; false when the time ran out.
bool waitForStreamThreads(int timeoutMs);

}  // namespace audio
