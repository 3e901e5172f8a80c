/*
 * Plays float audio through PulseAudio and reads and sets the default sink's level. PulseContext
 * owns a threaded main loop and its context; PulseStream borrows that context, so the context must
 * be open before a stream opens and must stay open until the stream closes. Every call into the
 * library is made with the main-loop lock held. The callbacks run on the loop's own thread and
 * only signal the loop or store a value, so a caller holding the lock sleeps in the loop's wait
 * until a state change, a write request or an operation's end wakes it, with each loop bounded by
 * a deadline. Change notices keep the sink level in an atomic cache, which is read without a round
 * trip once it is known.
 */
#include "audio/pulse_output.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace audio {

namespace {

using Clock = std::chrono::steady_clock;
// Milliseconds of audio the server wants queued before playback starts.
constexpr uint32_t kPrebufMs = 40;
// Smallest refill the server asks for, in milliseconds.
constexpr uint32_t kMinreqMs = 50;

// Called on the loop thread with the lock held; the 0 means the signal does not wait for the woken
// thread to accept it.
void contextStateCb(pa_context*, void* ud) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(ud), 0);
}

void streamCb(pa_stream*, void* ud) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(ud), 0);
}
void streamReqCb(pa_stream*, size_t, void* ud) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(ud), 0);
}
// Underflows are only logged, and only when the TEMBROLA_DEBUG environment variable is set.
void underflowCb(pa_stream*, void*) {
    if (std::getenv("TEMBROLA_DEBUG")) std::fprintf(stderr, "output: underflow\n");
}
// ud points to a pair on drain's stack; the flag is set whatever the success value, so drain stops
// waiting once the server answers.
void successCb(pa_stream*, int, void* ud) {
    auto* done = static_cast<std::pair<pa_threaded_mainloop*, bool>*>(ud);
    done->second = true;
    pa_threaded_mainloop_signal(done->first, 0);
}

// Waits with the lock held until the operation is done, the context fails or the time ends.
void waitOp(PulseContext& pc, pa_operation* op, int timeoutMs) {
    // A null operation means the request never started; there is nothing to wait for or release.
    if (!op) return;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING &&
           PA_CONTEXT_IS_GOOD(pa_context_get_state(pc.context())) && Clock::now() < end) {
        pc.wait();
    }
    // A running operation is cancelled before returning so that its callback no longer touches
    // caller stack data such as a SinkQuery.
    if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
    pa_operation_unref(op);
}

// The loudest channel against the normal level: PA_VOLUME_NORM gives 1.0, and a boosted sink gives
// more than 1.
float levelOf(const pa_cvolume& v) {
    return float(double(pa_cvolume_max(&v)) / double(PA_VOLUME_NORM));
}

// eol is nonzero on the end-of-list call, which carries no sink info.
void cacheSinkCb(pa_context*, const pa_sink_info* i, int eol, void* ud) {
    if (eol == 0 && i) static_cast<PulseContext*>(ud)->storeSinkVolume(levelOf(i->volume));
}

// A sink changed (its level, say) or the server did (another default sink): read again.
void changeCb(pa_context*, pa_subscription_event_type_t type, uint32_t, void* ud) {
    // The event type (new, change or remove) is masked off, so any sink event triggers a re-read,
    // not only events of the default sink.
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SERVER)
        static_cast<PulseContext*>(ud)->refreshSinkVolume();
}

// Filled on the loop thread by sinkInfoCb while the caller waits with the lock held; the name is
// kept so that setSinkVolume can address the same sink.
struct SinkQuery {
    pa_threaded_mainloop* ml;
    bool found = false;
    pa_cvolume volume{};
    // Zero-initialised, and strncpy copies at most 255 bytes, so a terminator always remains.
    char name[256] = {};
};

void sinkInfoCb(pa_context*, const pa_sink_info* i, int eol, void* ud) {
    auto* q = static_cast<SinkQuery*>(ud);
    if (eol == 0 && i) {
        q->found = true;
        q->volume = i->volume;
        std::strncpy(q->name, i->name, sizeof q->name - 1);
    }
    // Signals on every call, the end-of-list call included, so waitOp rechecks the operation state
    // each time.
    pa_threaded_mainloop_signal(q->ml, 0);
}

void ctxSuccessCb(pa_context*, int, void* ud) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(ud), 0);
}

}  // namespace

bool PulseContext::open(int timeoutMs, bool startServer) {
    // An open context is kept as it is; the timeout and startServer are then ignored.
    if (ctx_) return true;
    ml_ = pa_threaded_mainloop_new();
    if (!ml_) return false;
    pa_proplist* pl = pa_proplist_new();
    pa_proplist_sets(pl, PA_PROP_APPLICATION_NAME, "Tembrola");
    pa_proplist_sets(pl, PA_PROP_APPLICATION_ICON_NAME, "tembrola");
    pa_proplist_sets(pl, PA_PROP_MEDIA_ROLE, "music");
    ctx_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(ml_), "Tembrola", pl);
    pa_proplist_free(pl);
    if (!ctx_) {
        pa_threaded_mainloop_free(ml_);
        ml_ = nullptr;
        return false;
    }
    // Set before connecting so that no state change is missed by the wait below.
    pa_context_set_state_callback(ctx_, contextStateCb, ml_);
    bool ok = false;
    const auto connectFlags = startServer ? PA_CONTEXT_NOFLAGS : PA_CONTEXT_NOAUTOSPAWN;
    if (pa_context_connect(ctx_, nullptr, connectFlags, nullptr) >= 0 &&
        pa_threaded_mainloop_start(ml_) >= 0) {
        pa_threaded_mainloop_lock(ml_);
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const pa_context_state_t st = pa_context_get_state(ctx_);
            if (st == PA_CONTEXT_READY) {
                ok = true;
                break;
            }
            // A failed or terminated state, or the deadline, ends the wait; the wait itself
            // releases the lock while it sleeps.
            if (!PA_CONTEXT_IS_GOOD(st) || Clock::now() >= end) break;
            pa_threaded_mainloop_wait(ml_);
        }
        if (ok) {
            // The master level is then known without asking each time.
            pa_context_set_subscribe_callback(ctx_, changeCb, this);
            const auto mask =
                pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
            if (pa_operation* op = pa_context_subscribe(ctx_, mask, nullptr, nullptr))
                pa_operation_unref(op);
            // The first reading is requested without waiting; until it lands, sinkVolume asks the
            // server directly.
            refreshSinkVolume();
        }
        pa_threaded_mainloop_unlock(ml_);
    }
    // Reached with the lock released, as close must stop the loop from outside it.
    if (!ok) close();
    return ok;
}

void PulseContext::close() {
    // Reset even when nothing is open, so a later open starts with an unknown level.
    cachedVolume_.store(-1.0f);
    if (!ml_) return;
    // The loop thread stops before the context is disconnected and freed, so no callback runs
    // during teardown.
    pa_threaded_mainloop_stop(ml_);
    if (ctx_) {
        pa_context_disconnect(ctx_);
        pa_context_unref(ctx_);
        ctx_ = nullptr;
    }
    pa_threaded_mainloop_free(ml_);
    ml_ = nullptr;
}

void PulseContext::lock() {
    pa_threaded_mainloop_lock(ml_);
}
void PulseContext::unlock() {
    pa_threaded_mainloop_unlock(ml_);
}
void PulseContext::wait() {
    pa_threaded_mainloop_wait(ml_);
}
// Takes the lock itself, so the caller must not hold it.
void PulseContext::wakeAll() {
    if (!ml_) return;
    pa_threaded_mainloop_lock(ml_);
    pa_threaded_mainloop_signal(ml_, 0);
    pa_threaded_mainloop_unlock(ml_);
}

// On the loop thread changeCb calls this with the lock already held; the answer lands in the cache
// through cacheSinkCb.
void PulseContext::refreshSinkVolume() {
    if (pa_operation* op =
            pa_context_get_sink_info_by_name(ctx_, "@DEFAULT_SINK@", cacheSinkCb, this))
        pa_operation_unref(op);
}

float PulseContext::sinkVolume() {
    if (!ctx_) return -1.0f;
    // A value of 0 or more is returned without a round trip; -1 means nothing is cached yet.
    if (const float cached = cachedVolume_.load(); cached >= 0) return cached;
    SinkQuery q{ml_};
    lock();
    waitOp(*this, pa_context_get_sink_info_by_name(ctx_, "@DEFAULT_SINK@", sinkInfoCb, &q), 2000);
    unlock();
    if (!q.found) return -1.0f;
    return levelOf(q.volume);
}

bool PulseContext::setSinkVolume(float level) {
    if (!ctx_) return false;
    if (level < 0) level = 0;
    if (level > 1) level = 1;
    SinkQuery q{ml_};
    lock();
    waitOp(*this, pa_context_get_sink_info_by_name(ctx_, "@DEFAULT_SINK@", sinkInfoCb, &q), 2000);
    if (q.found) {
        pa_cvolume cv = q.volume;
        // Keep the balance between channels: scale every channel to the new maximum.
        const pa_volume_t target = pa_volume_t(double(level) * PA_VOLUME_NORM + 0.5);
        pa_cvolume_scale(&cv, target);
        // If scaling does not reach the target exactly, every channel is set to the target and the
        // balance is given up.
        if (pa_cvolume_max(&cv) != target) pa_cvolume_set(&cv, cv.channels, target);
        waitOp(*this, pa_context_set_sink_volume_by_name(ctx_, q.name, &cv, ctxSuccessCb, ml_),
               2000);
        // Stored at once so that sinkVolume gives the new level before the change notice arrives.
        storeSinkVolume(levelOf(cv));  // the server's change notice follows
    }
    unlock();
    return q.found;
}

bool PulseStream::open(uint32_t rate, uint32_t channels, uint32_t latencyMs,
                       const std::atomic<bool>& abort) {
    // Any earlier stream is closed first, so opening again with another rate replaces it.
    close();
    // The channel count is capped because the sample spec stores it in a uint8_t.
    if (!pc_.isOpen() || channels == 0 || channels > PA_CHANNELS_MAX || rate == 0) return false;
    pa_sample_spec ss{PA_SAMPLE_FLOAT32NE, rate, uint8_t(channels)};
    pa_channel_map map;
    pa_channel_map_init_auto(&map, channels, PA_CHANNEL_MAP_DEFAULT);
    pc_.lock();
    s_ = pa_stream_new(pc_.context(), "Radio", &ss, &map);
    if (!s_) {
        pc_.unlock();
        return false;
    }
    // Both callbacks signal the loop: state changes wake the wait below, and write requests wake
    // write.
    pa_stream_set_state_callback(s_, streamCb, pc_.loop());
    pa_stream_set_write_callback(s_, streamReqCb, pc_.loop());
    pa_stream_set_underflow_callback(s_, underflowCb, nullptr);
    pa_buffer_attr attr;
    // -1 lets the server choose these two sizes.
    attr.maxlength = uint32_t(-1);
    // Target buffered audio: 200 ms at 48000 Hz stereo float is 9600 frames of 8 bytes, 76800
    // bytes.
    attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(latencyMs) * 1000, &ss));
    // Start as soon as a little is queued; the first sound must not wait for a full buffer.
    attr.prebuf = uint32_t(pa_usec_to_bytes(pa_usec_t(kPrebufMs) * 1000, &ss));
    // Refill in steps of a few tens of milliseconds: fewer wake-ups of the decoding thread.
    attr.minreq = uint32_t(pa_usec_to_bytes(pa_usec_t(kMinreqMs) * 1000, &ss));
    attr.fragsize = uint32_t(-1);
    // The timing flags let playedUsec read an interpolated time without a server round trip.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                         PA_STREAM_INTERPOLATE_TIMING);
    bool ok = false;
    if (pa_stream_connect_playback(s_, nullptr, &attr, flags, nullptr, nullptr) >= 0) {
        const auto end = Clock::now() + std::chrono::seconds(5);
        for (;;) {
            const pa_stream_state_t st = pa_stream_get_state(s_);
            if (st == PA_STREAM_READY) {
                ok = true;
                break;
            }
            // Abort and the deadline are checked only when a signal wakes the wait.
            if (!PA_STREAM_IS_GOOD(st) || abort || Clock::now() >= end) break;
            pc_.wait();
        }
    }
    pc_.unlock();
    // close releases the half-made stream; rate_ and channels_ change only on success.
    if (!ok) {
        close();
        return false;
    }
    rate_ = rate;
    channels_ = channels;
    return true;
}

bool PulseStream::write(const float* data, size_t frames, const std::atomic<bool>& abort) {
    if (!s_) return false;
    // Stereo float gives 8 bytes per frame.
    const size_t frameBytes = sizeof(float) * channels_;
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    size_t left = frames * frameBytes;
    pc_.lock();
    while (left > 0) {
        if (abort || pa_stream_get_state(s_) != PA_STREAM_READY) {
            pc_.unlock();
            return false;
        }
        size_t room = pa_stream_writable_size(s_);
        // The library reports an error with (size_t)-1.
        if (room == size_t(-1)) {
            pc_.unlock();
            return false;
        }
        // Only whole frames are written, so a frame is never split across two writes.
        room -= room % frameBytes;
        if (room == 0) {
            // The write-request callback wakes this wait when the server has room again.
            pc_.wait();
            continue;
        }
        const size_t n = room < left ? room : left;
        // With no free callback the library copies the data, so the caller's buffer can be reused
        // at once.
        if (pa_stream_write(s_, p, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            pc_.unlock();
            return false;
        }
        p += n;
        left -= n;
    }
    pc_.unlock();
    return true;
}

int64_t PulseStream::playedUsec() {
    if (!s_) return 0;
    pa_usec_t t = 0;
    pc_.lock();
    const int r = pa_stream_get_time(s_, &t);
    pc_.unlock();
    // Gives 0 both without a stream and while no timing information is available.
    return r < 0 ? 0 : int64_t(t);
}

void PulseStream::drain(const std::atomic<bool>& abort) {
    if (!s_) return;
    // The pair lives on this stack frame; the operation is cancelled before returning if it has
    // not finished, so the callback cannot reach it afterwards.
    std::pair<pa_threaded_mainloop*, bool> done{pc_.loop(), false};
    pc_.lock();
    pa_operation* op = pa_stream_drain(s_, successCb, &done);
    if (op) {
        const auto end = Clock::now() + std::chrono::seconds(3);
        while (!done.second && !abort && pa_stream_get_state(s_) == PA_STREAM_READY &&
               Clock::now() < end) {
            pc_.wait();
        }
        if (!done.second) pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    pc_.unlock();
}

bool PulseStream::dropped() {
    if (!s_) return false;
    pc_.lock();
    // A failed stream counts as dropped only while the context is ready; if the connection has
    // failed too, the answer is false.
    const bool gone = pa_stream_get_state(s_) == PA_STREAM_FAILED &&
                      pa_context_get_state(pc_.context()) == PA_CONTEXT_READY;
    pc_.unlock();
    return gone;
}

void PulseStream::close() {
    if (!s_) return;
    pc_.lock();
    // The callbacks are cleared before disconnecting, so no signal comes from a stream that is
    // going away.
    pa_stream_set_state_callback(s_, nullptr, nullptr);
    pa_stream_set_write_callback(s_, nullptr, nullptr);
    pa_stream_disconnect(s_);
    pa_stream_unref(s_);
    s_ = nullptr;
    pc_.unlock();
}

}  // namespace audio
