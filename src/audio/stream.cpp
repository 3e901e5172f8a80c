#include "audio/stream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "audio/fft.h"
#include "audio/pulse_output.h"

namespace audio {

namespace {

constexpr uint32_t kOutputLatencyMs = 400;
// The least time between two new outputs for a dropped one.
constexpr int64_t kReopenSpacingUsec = 2000000;
constexpr size_t kLeadingSilenceMs = 150;  // decoder warm-up dropped at the start, at most
constexpr size_t kBatchMs = 50;            // audio gathered before a write to the output
constexpr size_t kHistorySize = 65536;     // power of two, above 8192 + the output latency
constexpr int64_t kMeasureUsec = 4000000;  // audio decoded before the bitrate is measured

int64_t nowUsec() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "a\0b" or "a\r\nb" into "a\0b\0\0": NUL-terminated lines ending with an empty one.
std::string tagLines(const std::string& raw) {
    std::string out;
    std::string line;
    auto flush = [&] {
        if (!line.empty()) {
            out += line;
            out.push_back('\0');
        }
        line.clear();
    };
    for (char c : raw) {
        if (c == '\0' || c == '\n') {
            flush();
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    flush();
    if (!out.empty()) out.push_back('\0');
    return out;
}

// Shared by every stream; allocated once and never destroyed, because detached threads may
// still wait on them while the process exits.
struct Shared {
    // Decoding threads alive, so the engine can wait for them before closing the output.
    std::mutex threadsM;
    std::condition_variable threadsCv;
    int threads = 0;
    // The sync dispatcher.
    std::mutex syncM;
    std::condition_variable syncCv;
    std::deque<std::function<void()>> syncQueue;
    bool syncThread = false;
};

Shared& shared() {
    static Shared* s = new Shared;
    return *s;
}

}  // namespace

void dispatchSync(std::function<void()> fn) {
    Shared& sh = shared();
    std::lock_guard lk(sh.syncM);
    sh.syncQueue.push_back(std::move(fn));
    if (!sh.syncThread) {
        sh.syncThread = true;
        std::thread([&sh] {
            std::unique_lock lk(sh.syncM);
            for (;;) {
                sh.syncCv.wait(lk, [&sh] { return !sh.syncQueue.empty(); });
                auto fn = std::move(sh.syncQueue.front());
                sh.syncQueue.pop_front();
                lk.unlock();
                fn();
                lk.lock();
            }
        }).detach();
    }
    sh.syncCv.notify_one();
}

bool waitForStreamThreads(int timeoutMs) {
    Shared& sh = shared();
    std::unique_lock lk(sh.threadsM);
    return sh.threadsCv.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                                 [&sh] { return sh.threads == 0; });
}

void MetaInbox::push(const MetaEvent& ev) {
    std::lock_guard lk(m);
    if (ev.text == last) return;
    last = ev.text;
    // When full, the newest text takes the place of the one before it: the older texts
    // still come in their turn, and the title does not stand still while new ones pour in.
    if (events.size() >= kMaxPending)
        events.back() = ev;
    else
        events.push_back(ev);
}

size_t silentFrames(const float* data, size_t frames, uint32_t channels, size_t limit) {
    size_t n = 0;
    for (; n < frames && n < limit; ++n)
        for (uint32_t c = 0; c < channels; ++c)
            if (data[n * channels + c] != 0.0f) return n;
    return n;
}

int DriftControl::update(double level, size_t frames, uint32_t rate) {
    if (rate == 0) return mode_;
    if (!haveTarget_) {
        haveTarget_ = true;
        target_ = std::clamp(level, 0.25, 0.75);
        smooth_ = level;
        return mode_;
    }
    const double alpha = std::min(1.0, double(frames) / double(rate) / 10.0);  // ~10 s
    smooth_ += alpha * (level - smooth_);
    const double dev = smooth_ - target_;
    if (mode_ == 0) {
        if (dev > 0.1)
            mode_ = -1;
        else if (dev < -0.1)
            mode_ = 1;
    } else if (std::abs(dev) < 0.03) {
        mode_ = 0;
    }
    return mode_;
}

size_t driftOutputFrames(size_t frames, int mode, size_t counter) {
    if (mode == 0) return frames;
    const size_t hits = (counter + frames) / 1000;
    return mode > 0 ? frames + hits : frames - hits;
}

size_t driftCopy(const float* in, size_t frames, uint32_t channels, int mode, size_t& counter,
                 float g0, float g1, float* out) {
    size_t o = 0;
    const bool unity = g0 == 1.0f && g1 == 1.0f;
    for (size_t i = 0; i < frames; ++i) {
        int copies = 1;
        if (mode != 0 && ++counter >= 1000) {
            counter = 0;
            copies = mode < 0 ? 0 : 2;
        }
        const float g = unity ? 1.0f : g0 + (g1 - g0) * float(i) / float(frames);
        for (int k = 0; k < copies; ++k, ++o)
            for (uint32_t c = 0; c < channels; ++c)
                out[o * channels + c] = in[i * channels + c] * g;
    }
    return o;
}

Stream::Stream(DWORD handle, DWORD flags, Connection conn, PulseContext& pulse)
    : handle_(handle), flags_(flags), conn_(std::move(conn)), pulse_(pulse) {
    httpTags_ = tagLines(conn_.net->httpHeaders());
    icyTags_ = tagLines(conn_.net->icyHeaders());
    history_.assign(kHistorySize, 0.0f);
}

Stream::~Stream() {
    abort();
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

bool Stream::openDecoder() {
    NetSource* net = conn_.net.get();
    auto read = [this, net](uint8_t* dst, int n) -> int {
        if (abort_) return -1;
        if (net->buffered() == 0) starving_ = true;
        const size_t r = net->read(dst, size_t(n));
        starving_ = false;
        if (abort_) return -1;
        bytesRead_ += r;
        return int(r);
    };
    // MPEG audio goes to libmpg123; the FFmpeg module is loaded for anything else, and a
    // missing module makes the stream a format error.
    dec_ = createDecoder(conn_.sniffed.container);
    if (!dec_ || !dec_->open(read, demuxerName(conn_.sniffed.container))) return false;
    rate_ = dec_->rate();
    channels_ = dec_->channels();
    bits_ = dec_->bitsPerSample();
    // Without icy-br the buffer is sized for the bitrate the stream itself declares; when it
    // declares none either, the decoding thread measures it after a few seconds.
    if (net->bitrateKbps() <= 0 && dec_->nominalBitrate() > 0)
        net->setBitrateKbps(int((dec_->nominalBitrate() + 500) / 1000));
    return true;
}

void Stream::play(EndedFn onEnded, SyncFn onMeta) {
    if (paused_.exchange(false)) {
        pauseCv_.notify_all();
        return;
    }
    if (started_.exchange(true)) return;
    onEnded_ = std::move(onEnded);
    onMeta_ = std::move(onMeta);
    Shared& sh = shared();
    {
        std::lock_guard lk(sh.threadsM);
        ++sh.threads;
    }
    thread_ = std::thread([self = shared_from_this(), &sh]() mutable {
        self->run();
        {
            std::lock_guard lk(sh.threadsM);
            --sh.threads;
        }
        sh.threadsCv.notify_all();
        self.reset();  // may destroy the stream here; nothing touches it afterwards
    });
}

void Stream::pause() {
    if (started_ && !ended_) paused_ = true;
}

void Stream::abort() {
    abort_ = true;
    if (conn_.net) conn_.net->abort();
    // Only a running decoding thread may wait on the sound server (which may be closed
    // once every thread has ended).
    if (started_ && !ended_) pulse_.wakeAll();
    { std::lock_guard lk(m_); }
    pauseCv_.notify_all();
}

DWORD Stream::activeState() const {
    if (!started_ || ended_) return BASS_ACTIVE_STOPPED;
    if (paused_) return BASS_ACTIVE_PAUSED;
    if (starving_) return BASS_ACTIVE_STALLED;
    return BASS_ACTIVE_PLAYING;
}

// The volume runs on the time at which the next frame written will be heard: the output
// holds up to its latency of audio already, which a change can no longer reach. A slide thus
// starts with the first frame it can change and is heard for its whole length, also when the
// start of a stream fills the output with several hundred milliseconds at once. A slide given
// before there is any output starts with the output's first frame.
int64_t Stream::volumeClockMs(int64_t now) const {
    int64_t queued = 0;
    if (outputRunning_) queued = std::max<int64_t>(0, outputWrittenUsec_ - playedUsecNow(now));
    return (now + queued) / 1000;
}

void Stream::setVolume(float v) {
    std::lock_guard lk(m_);
    volume_.set(v);
    slideAwaitsOutput_ = false;
}

void Stream::slideVolume(float v, uint32_t ms) {
    std::lock_guard lk(m_);
    const int64_t now = nowUsec();
    const int64_t clock = volumeClockMs(now);
    volume_.slide(v, ms, clock);
    volumeReadLeadMs_ = clock - now / 1000;
    slideAwaitsOutput_ = !outputRunning_;
}

// The value read back moves on the caller's clock from the moment of the last slide.
float Stream::volume() const {
    std::lock_guard lk(m_);
    return volume_.valueAt(nowUsec() / 1000 + volumeReadLeadMs_);
}

void Stream::applyMeta(const std::string& text) {
    meta_ = text;
    haveMeta_ = true;
}

std::string Stream::metaTag() {
    std::lock_guard ilk(conn_.inbox->m);
    std::lock_guard lk(m_);
    if (!haveMeta_ && !conn_.inbox->events.empty()) {
        // The first block describes what plays from the start: it counts at once.
        applyMeta(conn_.inbox->events.front().text);
        conn_.inbox->events.pop_front();
    }
    return meta_;
}

void Stream::placeMeta(uint64_t pos) {
    std::string now;
    {
        std::lock_guard ilk(conn_.inbox->m);
        std::lock_guard lk(m_);
        auto& q = conn_.inbox->events;
        while (!q.empty()) {
            MetaEvent& e = q.front();
            if (!haveMeta_ && scheduled_.empty()) {
                applyMeta(e.text);
                now = e.text;
            } else if (e.audioOffset <= pos) {
                // Texts changing faster than the output plays: the newest replaces the
                // one before it.
                if (scheduled_.size() >= MetaInbox::kMaxPending)
                    scheduled_.back() = {e.text, writtenUsec_};
                else
                    scheduled_.push_back({e.text, writtenUsec_});
            } else {
                break;
            }
            q.pop_front();
        }
    }
    if (onMeta_ && !now.empty()) onMeta_(handle_, now);
}

void Stream::fireDueMeta(int64_t playedUsec, bool all) {
    // Several texts due at once are one change: the callback hears of the newest.
    std::string due;
    {
        std::lock_guard lk(m_);
        while (!scheduled_.empty() && (all || scheduled_.front().usec <= playedUsec)) {
            applyMeta(scheduled_.front().text);
            due = std::move(scheduled_.front().text);
            scheduled_.pop_front();
        }
    }
    if (onMeta_ && !due.empty()) onMeta_(handle_, due);
}

void Stream::rememberSamples(const float* data, size_t frames, uint32_t channels) {
    const size_t mask = kHistorySize - 1;
    const float k = 1.0f / float(channels);
    for (size_t i = 0; i < frames; ++i) {
        float s = 0;
        for (uint32_t c = 0; c < channels; ++c) s += data[i * channels + c];
        history_[(historyFrames_ + i) & mask] = s * k;
    }
    historyFrames_ += frames;
}

// The play position of the current output now.
int64_t Stream::playedUsecNow(int64_t now) const {
    int64_t played = measuredPlayedUsec_;
    // The output clock moves on between our readings of it.
    if (!paused_ && !starving_) played += std::min<int64_t>(now - measuredAtUsec_, 200000);
    return played;
}

bool Stream::fft(size_t n, float* out) {
    // Asked for many times a second: the block is kept between calls.
    thread_local std::vector<float> block;
    block.resize(n);
    {
        std::lock_guard lk(m_);
        if (!outputRunning_ || historyRate_ == 0 || n > kHistorySize / 2) return false;
        int64_t end = playedUsecNow(nowUsec()) * int64_t(historyRate_) / 1000000;
        end = std::clamp<int64_t>(end, 0, int64_t(historyFrames_));
        const int64_t oldest =
            std::max<int64_t>(0, int64_t(historyFrames_) - int64_t(kHistorySize));
        // Frames end − n .. end − 1; those before the oldest one kept (or before the start)
        // are silence. The rest comes out of the ring in at most two pieces.
        const int64_t first = end - int64_t(n);
        const size_t silent =
            size_t(std::clamp<int64_t>(std::max(oldest, int64_t(0)) - first, 0, int64_t(n)));
        std::fill(block.begin(), block.begin() + std::ptrdiff_t(silent), 0.0f);
        const size_t mask = kHistorySize - 1;
        for (size_t i = silent; i < n;) {
            const size_t from = size_t(first + int64_t(i)) & mask;
            const size_t count = std::min(n - i, kHistorySize - from);
            std::copy_n(history_.begin() + std::ptrdiff_t(from), count,
                        block.begin() + std::ptrdiff_t(i));
            i += count;
        }
    }
    hannMagnitudes(block.data(), n, out);
    return true;
}

void Stream::onAudio(const float* data, size_t frames, uint32_t rate, uint32_t channels,
                     uint64_t pos, PulseStream& out) {
    if (abort_) return;
    if (out.rate() != rate || out.channels() != channels) {
        // First block, or the format changed (a new chained stream): a new output.
        if (out.rate() != 0) {
            flush(out);
            out.drain(abort_);
        }
        if (!openOutput(out, rate, channels)) {
            abort_ = true;  // no sound server: the stream ends
            return;
        }
    }
    placeMeta(pos);

    NetSource& net = *conn_.net;
    if (net.bitrateKbps() <= 0 && decodedUsec_ >= kMeasureUsec && pos > 0) {
        // Bitrate measured from the bytes before this packet and the audio they gave: the
        // buffer gets its 5-second size.
        net.setBitrateKbps(int(double(pos) * 8.0 / double(decodedUsec_) * 1000.0 + 0.5));
        if (std::getenv("TEMBROLA_DEBUG"))
            std::fprintf(stderr, "bitrate measured: %d\n", net.bitrateKbps());
        drift_ = DriftControl{};
    }
    decodedUsec_ += int64_t(frames) * 1000000 / rate;
    if (leadingSilence_) {
        // A stream joined in the middle begins with frames the decoder cannot rebuild (an MP3
        // frame's bit reservoir lies in frames sent before the join) and gives as digital
        // silence. Up to kLeadingSilenceMs of exact zeros at the very start are not played:
        // the first thing heard is the station.
        const size_t limit = size_t(rate) * kLeadingSilenceMs / 1000;
        const size_t skip = silentFrames(data, frames, channels, limit - leadingDropped_);
        leadingDropped_ += skip;
        if (skip < frames || leadingDropped_ >= limit) leadingSilence_ = false;
        data += skip * channels;
        frames -= skip;
        if (frames == 0) return;
    }
    int mode = 0;
    const uint64_t size = net.bufferSize();
    if (net.connected() && size > 0)
        mode = drift_.update(double(net.buffered()) / double(size), frames, rate);

    float v0, v1;
    {
        std::lock_guard lk(m_);
        const int64_t heardMs = volumeClockMs(nowUsec());
        v0 = volume_.valueAt(heardMs);
        v1 = volume_.valueAt(heardMs + int64_t(frames * 1000 / rate));
    }
    // Processed frames gather in block_ and go to the output in batches of some tens of
    // milliseconds: fewer writes and wake-ups.
    block_.resize((pendingFrames_ + driftOutputFrames(frames, mode, driftCount_)) * channels);
    const size_t o = pendingFrames_ + driftCopy(data, frames, channels, mode, driftCount_, v0, v1,
                                                block_.data() + pendingFrames_ * channels);
    {
        std::lock_guard lk(m_);
        rememberSamples(block_.data() + pendingFrames_ * channels, o - pendingFrames_, channels);
        outputFrames_ += o - pendingFrames_;
        outputWrittenUsec_ = int64_t(outputFrames_ * 1000000 / rate);
    }
    writtenUsec_ = outputBaseUsec_ + outputWrittenUsec_;  // only this thread changes it
    pendingFrames_ = o;
    if (pendingFrames_ * 1000 >= size_t(rate) * kBatchMs) flush(out);
}

bool Stream::openOutput(PulseStream& out, uint32_t rate, uint32_t channels) {
    // The frames waiting in block_ are the new output's first.
    const int64_t pendingUsec = int64_t(pendingFrames_) * 1000000 / rate;
    outputBaseUsec_ = writtenUsec_ - pendingUsec;
    outputFrames_ = pendingFrames_;
    if (!out.open(rate, channels, kOutputLatencyMs, abort_)) {
        out.close();
        return false;
    }
    std::lock_guard lk(m_);
    historyFrames_ = 0;
    historyRate_ = rate;
    measuredPlayedUsec_ = 0;
    measuredAtUsec_ = nowUsec();
    outputWrittenUsec_ = pendingUsec;
    outputRunning_ = true;
    if (slideAwaitsOutput_) {
        volume_.restartAt(measuredAtUsec_ / 1000);
        volumeReadLeadMs_ = 0;
        slideAwaitsOutput_ = false;
    }
    std::fill(history_.begin(), history_.end(), 0.0f);
    return true;
}

bool Stream::reopenDroppedOutput(PulseStream& out) {
    if (abort_ || !out.dropped()) return false;
    // A server that drops every new stream at once is not asked again and again.
    const int64_t now = nowUsec();
    if (outputReopenedUsec_ != 0 && now - outputReopenedUsec_ < kReopenSpacingUsec) return false;
    outputReopenedUsec_ = now;
    if (std::getenv("TEMBROLA_DEBUG")) std::fprintf(stderr, "output: dropped, opened again\n");
    return openOutput(out, out.rate(), out.channels());
}

void Stream::flush(PulseStream& out) {
    if (pendingFrames_ == 0 || abort_) return;
    bool ok = out.write(block_.data(), pendingFrames_, abort_);
    // The server dropped the stream (its device went and it could not be moved elsewhere):
    // the sound goes on in a new stream on the default device.
    if (!ok && reopenDroppedOutput(out)) ok = out.write(block_.data(), pendingFrames_, abort_);
    pendingFrames_ = 0;
    if (!ok) {
        if (!abort_) abort_ = true;  // the sound server went away
        return;
    }
    const int64_t played = out.playedUsec();
    {
        std::lock_guard lk(m_);
        measuredPlayedUsec_ = played;
        measuredAtUsec_ = nowUsec();
    }
    fireDueMeta(outputBaseUsec_ + played, false);
}

void Stream::run() {
    PulseStream out(pulse_);
    auto onAudio = [this, &out](const float* d, size_t f, uint32_t r, uint32_t c, uint64_t p) {
        this->onAudio(d, f, r, c, p, out);
    };
    int restarts = 0;
    while (!abort_ && dec_) {
        if (paused_) {
            std::unique_lock lk(m_);
            pauseCv_.wait(lk, [this] { return !paused_ || abort_; });
            continue;
        }
        const Decoder::Step step = dec_->next(onAudio);
        if (step == Decoder::Step::Audio) {
            restarts = 0;
            continue;
        }
        if (abort_) break;
        if (std::getenv("TEMBROLA_DEBUG"))
            std::fprintf(stderr, "decoder: step %d, restarts %d\n", int(step), restarts);
        // The demuxer gave up while the connection still delivers: a chained stream or a
        // damaged stretch. Start the demuxer again on the following bytes.
        const bool more = conn_.net->connected() || conn_.net->buffered() > 0;
        if ((step == Decoder::Step::Error || more) && restarts < 3) {
            ++restarts;
            if (dec_->reopen()) continue;
        }
        break;
    }
    if (!abort_) {
        flush(out);
        out.drain(abort_);
        fireDueMeta(0, true);
    }
    out.close();
    {
        std::lock_guard lk(m_);
        outputRunning_ = false;
    }
    ended_ = true;
    if (!abort_ && onEnded_) onEnded_(handle_);
}

}  // namespace audio
