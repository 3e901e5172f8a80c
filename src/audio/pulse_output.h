#pragma once
// Sound output through PulseAudio: one threaded main loop and context for the engine
// (opened by BASS_Init, closed by BASS_Free), one playback stream per playing channel at
// the channel's own sample rate, and the master level of the default sink.
#include <atomic>
#include <cstddef>
#include <cstdint>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace audio {

class PulseContext {
public:
    PulseContext() = default;
    ~PulseContext() { close(); }
    PulseContext(const PulseContext&) = delete;
    PulseContext& operator=(const PulseContext&) = delete;

    // Connects to the sound server; false when there is none. With startServer false a
    // missing server is not started on the user's behalf.
    bool open(int timeoutMs, bool startServer = true);
    void close();
    bool isOpen() const { return ctx_ != nullptr; }

    // Master level of the default sink, 0..1 (1 = the sink's normal level); -1 on failure.
    // Read from the server once; after that the context follows the server's change
    // notices, so asking many times a second costs no round trip.
    float sinkVolume();
    bool setSinkVolume(float level);

    pa_threaded_mainloop* loop() const { return ml_; }
    pa_context* context() const { return ctx_; }
    void lock();
    void unlock();
    void wait();     // with the lock held
    void wakeAll();  // any thread; wakes every waiter

    // Called on the context's own thread.
    void storeSinkVolume(float level) { cachedVolume_.store(level); }
    void refreshSinkVolume();  // with the lock held: asks again, the answer lands in the cache

private:
    pa_threaded_mainloop* ml_ = nullptr;
    pa_context* ctx_ = nullptr;
    std::atomic<float> cachedVolume_{-1.0f};  // -1: not known yet
};

// A playback stream. Created, used and closed by one thread (a channel's decoding thread).
class PulseStream {
public:
    explicit PulseStream(PulseContext& pc) : pc_(pc) {}
    ~PulseStream() { close(); }
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    bool open(uint32_t rate, uint32_t channels, uint32_t latencyMs, const std::atomic<bool>& abort);
    // Writes interleaved float frames, waiting for room; false on abort or a broken stream.
    bool write(const float* data, size_t frames, const std::atomic<bool>& abort);
    int64_t playedUsec();  // position of what is heard now, from the stream's start
    void drain(const std::atomic<bool>& abort);
    void close();
    // The server dropped the stream (killed it, say because its device went and it could
    // not be moved) while the connection to the server lives: a new stream can take over.
    bool dropped();
    uint32_t rate() const { return rate_; }
    uint32_t channels() const { return channels_; }

private:
    PulseContext& pc_;
    pa_stream* s_ = nullptr;
    uint32_t rate_ = 0;
    uint32_t channels_ = 0;
};

}  // namespace audio
