/*
 * Connects to the PulseAudio server with a private main loop and kills every sink input (playback
 * stream) it lists. Session owns the loop and context, frees both on any return, and gives all
 * waits one deadline. dropPlaybackStreams connects, waits for READY, collects the sink input
 * indexes, then kills each one, returning -1 at the first failure.
 */
#include "sound_streams.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <vector>

namespace testsupport {

namespace {

struct Session {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* ctx = nullptr;
    // The deadline is set once at construction, so connecting, listing and killing together share
    // 10 seconds rather than 10 each.
    std::chrono::steady_clock::time_point end =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    ~Session() {
        if (ctx) {
            pa_context_disconnect(ctx);
            pa_context_unref(ctx);
        }
        if (loop) pa_mainloop_free(loop);
    }
    // Runs the loop until done() holds; false on time-out or a failed context.
    template <class Done>
    bool runUntil(Done done) {
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            // A failed or terminated context can never reach the awaited state, so the wait ends
            // at once.
            if (ctx && !PA_CONTEXT_IS_GOOD(pa_context_get_state(ctx))) return false;
            // One round of the loop, waking at least every 100 ms.
            if (pa_mainloop_prepare(loop, 100000) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                return false;
        }
        return true;
    }
    bool finish(pa_operation* op) {
        if (!op) return false;
        const bool ok =
            runUntil([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
        pa_operation_unref(op);
        return ok;
    }
};

}  // namespace

int dropPlaybackStreams() {
    Session s;
    if (!s.loop) return -1;
    s.ctx = pa_context_new(pa_mainloop_get_api(s.loop), "tembrola-test");
    // PA_CONTEXT_NOAUTOSPAWN keeps the library from spawning a server of its own when none
    // answers.
    if (!s.ctx || pa_context_connect(s.ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return -1;
    if (!s.runUntil([&] { return pa_context_get_state(s.ctx) == PA_CONTEXT_READY; })) return -1;
    std::vector<uint32_t> ids;
    const bool listed = s.finish(pa_context_get_sink_input_info_list(
        s.ctx,
        [](pa_context*, const pa_sink_input_info* i, int eol, void* ud) {
            // The callback runs once per sink input and once more with eol set; only the real
            // entries are collected.
            if (eol == 0 && i) static_cast<std::vector<uint32_t>*>(ud)->push_back(i->index);
        },
        &ids));
    if (!listed) return -1;
    // Streams are killed one at a time; a failure after some kills still returns -1, though those
    // streams are already gone.
    for (const uint32_t id : ids)
        if (!s.finish(pa_context_kill_sink_input(s.ctx, id, nullptr, nullptr))) return -1;
    return int(ids.size());
}

}  // namespace testsupport
