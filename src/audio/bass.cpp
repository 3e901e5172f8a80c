// The engine's flat interface: handle table, per-thread error codes, configuration, the
// opening of URL streams (FLAC first, then generic, on one connection) and the plumbing
// from the flat calls to the stream objects.
#include "audio/bass.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "audio/pulse_output.h"
#include "audio/stream.h"

using namespace audio;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSniffBytes = 64;
// How long a connection opened by the FLAC call waits for the generic call of the same URL.
constexpr auto kParkTime = std::chrono::seconds(15);

// Channel types reported by BASS_ChannelGetInfo.
constexpr DWORD kCtypeOgg = 0x10002;
constexpr DWORD kCtypeMp3 = 0x10005;
constexpr DWORD kCtypeFlac = 0x10900;
constexpr DWORD kCtypeFlacOgg = 0x10901;
constexpr DWORD kCtypeAac = 0x10b00;

thread_local int tError = BASS_OK;

// With TEMBROLA_DEBUG set, the steps of opening a stream go to stderr with their times.
void trace(const char* what) {
    static const bool on = std::getenv("TEMBROLA_DEBUG") != nullptr;
    static const auto start = Clock::now();
    if (on)
        std::fprintf(
            stderr, "%6lld engine: %s\n",
            (long long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                .count(),
            what);
}

BOOL fail(int code) {
    tError = code;
    return 0;
}
template <typename T>
T failWith(int code, T value) {
    tError = code;
    return value;
}
BOOL ok() {
    tError = BASS_OK;
    return 1;
}

struct SyncEntry {
    DWORD channel;
    SYNCPROC proc;
    void* user;
};

struct Parked {
    std::string url;
    Connection conn;
    Clock::time_point at;
};

// A connection opened ahead of the creation calls (tembrolaOpenEarly). Its NetSource exists
// from the start, so the open can be aborted while it runs.
struct Early {
    std::string url;
    NetConfig cfg;
    Connection conn;
    int code = -1;       // the open's result; -1 while it runs
    bool taken = false;  // a creation call owns the connection
};

bool sameNetwork(const NetConfig& a, const NetConfig& b) {
    return a.followPlaylists == b.followPlaylists && a.proxy == b.proxy &&
           a.timeoutMs == b.timeoutMs && a.bufferSeconds == b.bufferSeconds;
}

struct Engine {
    std::mutex m;
    bool init = false;
    bool freeing = false;     // BASS_Free is under way: no new connection may start
    uint64_t generation = 0;  // raised by BASS_Free: opens still running then fail
    PulseContext pulse;
    NetConfig net;
    DWORD nextHandle = 1;
    HSYNC nextSync = 1;
    std::map<DWORD, std::shared_ptr<Stream>> streams;
    std::map<DWORD, NetSource*> pending;  // connections being opened, by reserved handle
    std::map<HSYNC, SyncEntry> syncs;
    std::set<HSYNC> syncsQueued;  // syncs waiting in the dispatcher's queue
    std::unique_ptr<Parked> parked;
    std::shared_ptr<Early> early;
    std::condition_variable earlyChanged;  // an early open ended, was taken or was dropped

    bool open() const { return init && !freeing; }  // lock held

    DWORD newHandle() {  // lock held
        DWORD h = nextHandle++;
        if (nextHandle == 0) nextHandle = 1;
        return h;
    }
};

Engine& engine() {
    static Engine* e = new Engine;  // lives to the end of the process: threads may outlive main
    return *e;
}

std::shared_ptr<Stream> find(DWORD handle) {
    Engine& e = engine();
    std::lock_guard lk(e.m);
    auto it = e.streams.find(handle);
    return it == e.streams.end() ? nullptr : it->second;
}

// Removes a stream from the table with its syncs; the caller aborts and drops it.
std::shared_ptr<Stream> unregister(DWORD handle) {
    Engine& e = engine();
    std::lock_guard lk(e.m);
    auto it = e.streams.find(handle);
    if (it == e.streams.end()) return nullptr;
    auto s = std::move(it->second);
    e.streams.erase(it);
    for (auto si = e.syncs.begin(); si != e.syncs.end();) {
        if (si->second.channel == handle)
            si = e.syncs.erase(si);
        else
            ++si;
    }
    return s;
}

void discard(std::unique_ptr<Parked> p) {
    if (p && p->conn.net) p->conn.net->abort();
    // Destroying joins the download thread, which the abort has already released.
}

// Opens the HTTP connection (blocking, bounded by the timeout and by an abort of c.net).
// Returns 0 or an error code.
int connect(const std::string& url, const NetConfig& cfg, Connection& c) {
    trace("connecting");
    auto inbox = c.inbox;
    const int code = c.net->open(url, cfg, {}, [inbox](const MetaEvent& ev) { inbox->push(ev); });
    trace("connected");
    // The status callback gets the headers as a tag block: NUL-terminated lines, ended by an
    // empty one (the string's own terminator).
    if (code == 0) c.statusAndHeaders = c.net->httpHeaders();
    return code;
}

void reportHeaders(const Connection& c, DWORD flags, DOWNLOADPROC proc, void* user) {
    if (proc && (flags & BASS_STREAM_STATUS) && !c.statusAndHeaders.empty())
        proc(c.statusAndHeaders.c_str(), 0, user);
}

// Looks at the first bytes of an open connection; `cancelled` ends the wait for them early.
int sniff(Connection& c, const NetConfig& cfg, const std::function<bool()>& cancelled) {
    uint8_t buf[kSniffBytes];
    size_t got = 0;
    const auto end = Clock::now() + std::chrono::milliseconds(std::min(cfg.timeoutMs, 2000));
    for (;;) {
        got = c.net->peek(buf, sizeof buf);
        if (got >= sizeof buf || !c.net->connected() || Clock::now() >= end || cancelled()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    trace("sniffed");
    c.sniffed = sniffStream(buf, got, c.net->contentType());
    return got == 0 ? BASS_ERROR_FILEFORM : 0;
}

Connection newConnection() {
    Connection c;
    c.net = std::make_unique<NetSource>();
    c.inbox = std::make_shared<MetaInbox>();
    return c;
}

// Opens the HTTP connection (blocking, abortable through the reserved handle) and looks at
// the first bytes. Returns 0 or an error code.
int openConnection(const char* url, DWORD flags, DOWNLOADPROC proc, void* user, Connection& c,
                   DWORD& handle) {
    Engine& e = engine();
    c = newConnection();
    NetConfig cfg;
    uint64_t gen;
    {
        std::lock_guard lk(e.m);
        if (!e.open()) return BASS_ERROR_INIT;
        cfg = e.net;
        gen = e.generation;
        handle = e.newHandle();
        e.pending[handle] = c.net.get();
    }
    int code = connect(url ? url : "", cfg, c);
    reportHeaders(c, flags, proc, user);
    if (code == 0)
        code = sniff(c, cfg, [&] {
            std::lock_guard lk(e.m);
            return e.generation != gen || !e.pending.count(handle);
        });
    {
        std::lock_guard lk(e.m);
        const bool aborted = e.generation != gen || !e.pending.count(handle);
        e.pending.erase(handle);
        if (aborted) code = e.init ? BASS_ERROR_FILEOPEN : BASS_ERROR_INIT;
    }
    return code;
}

// The early open's thread: connects, then keeps the connection for a taker until keep has
// passed; closes it when nobody took it.
void runEarlyOpen(std::shared_ptr<Early> ea, std::chrono::milliseconds keep) {
    Engine& e = engine();
    int code = connect(ea->url, ea->cfg, ea->conn);
    if (code == 0) code = sniff(ea->conn, ea->cfg, [&] { return ea->conn.net->aborted(); });
    std::unique_lock lk(e.m);
    ea->code = code;
    e.earlyChanged.notify_all();
    e.earlyChanged.wait_for(lk, keep, [&] { return ea->taken || e.early != ea; });
    if (ea->taken) return;
    if (e.early == ea) e.early.reset();
    lk.unlock();
    trace("early connection closed unused");
    ea->conn.net->abort();
    ea->conn = Connection{};  // joins the download thread, which the abort has released
}

// Takes over the early connection when it was opened for this URL with the network settings
// in force now, waiting while it is still being opened (abortable through the reserved
// handle like a connection of the caller's own). False when there is none that fits; one
// that does not fit is dropped.
bool adoptEarly(const char* url, DWORD flags, DOWNLOADPROC proc, void* user, Connection& c,
                DWORD& handle, int& code) {
    Engine& e = engine();
    {
        std::unique_lock lk(e.m);
        if (!e.early || !e.open()) return false;
        std::shared_ptr<Early> ea = std::move(e.early);
        e.earlyChanged.notify_all();
        if (!url || ea->url != url || !sameNetwork(ea->cfg, e.net)) {
            // Its thread closes it; the abort only shortens an open still under way.
            ea->conn.net->abort();
            return false;
        }
        ea->taken = true;
        const uint64_t gen = e.generation;
        handle = e.newHandle();
        e.pending[handle] = ea->conn.net.get();
        trace("taking the early connection");
        e.earlyChanged.wait(lk, [&] { return ea->code != -1; });
        const bool aborted = e.generation != gen || !e.pending.count(handle);
        e.pending.erase(handle);
        code = aborted ? (e.init ? BASS_ERROR_FILEOPEN : BASS_ERROR_INIT) : ea->code;
        c = std::move(ea->conn);
    }
    reportHeaders(c, flags, proc, user);
    return true;
}

void onStreamEnded(DWORD handle) {
    auto s = find(handle);
    if (s && (s->flags() & BASS_STREAM_AUTOFREE)) unregister(handle);
}

void onStreamMeta(DWORD handle, const std::string&) {
    Engine& e = engine();
    std::lock_guard lk(e.m);
    for (const auto& [hs, se] : e.syncs) {
        if (se.channel != handle) continue;
        const HSYNC sync = hs;
        // A sync still waiting in the queue will read the newest text anyway: one call
        // waits per sync, however fast the texts change.
        if (!e.syncsQueued.insert(sync).second) continue;
        dispatchSync([sync, handle] {
            SyncEntry entry;
            {
                Engine& en = engine();
                std::lock_guard l(en.m);
                en.syncsQueued.erase(sync);
                auto it = en.syncs.find(sync);
                if (it == en.syncs.end()) return;  // the stream was freed meanwhile
                entry = it->second;
            }
            entry.proc(sync, handle, 0, entry.user);
        });
    }
}

// Turns an open connection into a registered stream: decoder opened, handle in the table.
HSTREAM createStream(Connection conn, DWORD flags, DWORD handle) {
    Engine& e = engine();
    // A web page, or bytes no supported container begins with: a format error. Nothing
    // else ever guesses at them.
    if (conn.sniffed.container == Container::Html || conn.sniffed.container == Container::Unknown)
        return failWith<HSTREAM>(BASS_ERROR_FILEFORM, 0);
    uint64_t gen;
    {
        std::lock_guard lk(e.m);
        if (!e.open()) return failWith<HSTREAM>(BASS_ERROR_INIT, 0);
        gen = e.generation;
        if (handle == 0) handle = e.newHandle();
        e.pending[handle] = conn.net.get();
    }
    auto s = std::make_shared<Stream>(handle, flags, std::move(conn), e.pulse);
    const bool decoded = s->openDecoder();
    trace("decoder open");
    {
        std::lock_guard lk(e.m);
        const bool aborted = e.generation != gen || !e.pending.count(handle);
        e.pending.erase(handle);
        if (aborted) {
            tError = e.init ? BASS_ERROR_FILEOPEN : BASS_ERROR_INIT;
            return 0;
        }
        if (decoded) {
            e.streams[handle] = s;
            tError = BASS_OK;
            return handle;
        }
    }
    return failWith<HSTREAM>(BASS_ERROR_FILEFORM, 0);
}

}  // namespace

DWORD BASS_GetVersion() {
    return (DWORD(BASSVERSION) << 16) | 0x0000;
}

BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win, const void* clsid) {
    (void)freq;  // every stream plays at its own rate; the server mixes
    (void)flags;
    (void)win;
    (void)clsid;
    Engine& e = engine();
    std::lock_guard lk(e.m);
    if (e.init) return fail(BASS_ERROR_ALREADY);
    if (device != -1 && device != 1) return fail(BASS_ERROR_DEVICE);
    if (!e.pulse.open(3000)) return fail(BASS_ERROR_DRIVER);
    e.init = true;
    return ok();
}

BOOL BASS_Free() {
    Engine& e = engine();
    std::map<DWORD, std::shared_ptr<Stream>> streams;
    std::unique_ptr<Parked> parked;
    {
        std::lock_guard lk(e.m);
        if (!e.open()) return fail(BASS_ERROR_INIT);
        // A caller whose open was just aborted may try again at once; it finds the engine
        // closing rather than starting a connection nobody would abort.
        e.freeing = true;
        ++e.generation;
        streams.swap(e.streams);
        e.syncs.clear();
        parked = std::move(e.parked);
        if (e.early) {
            e.early->conn.net->abort();  // its thread closes it
            e.early.reset();
            e.earlyChanged.notify_all();
        }
        for (auto& [h, net] : e.pending) net->abort();
        e.pending.clear();
    }
    for (auto& [h, s] : streams) s->abort();
    streams.clear();
    discard(std::move(parked));
    waitForStreamThreads(5000);
    {
        std::lock_guard lk(e.m);
        e.pulse.close();
        e.init = false;
        e.freeing = false;
    }
    return ok();
}

DWORD BASS_SetConfig(DWORD option, DWORD value) {
    Engine& e = engine();
    std::lock_guard lk(e.m);
    switch (option) {
        case BASS_CONFIG_NET_PLAYLIST:
            e.net.followPlaylists = value != 0;
            break;
        case BASS_CONFIG_NET_PREBUF:
            break;  // the engine never holds back sound for a pre-buffer
        case BASS_CONFIG_NET_TIMEOUT:
            e.net.timeoutMs = value > 0 ? int(value) : e.net.timeoutMs;
            break;
        default:
            return fail(BASS_ERROR_ILLPARAM);
    }
    return ok();
}

BOOL BASS_SetConfigPtr(DWORD option, const void* value) {
    Engine& e = engine();
    std::lock_guard lk(e.m);
    if (option != BASS_CONFIG_NET_PROXY) return fail(BASS_ERROR_ILLPARAM);
    e.net.proxy = value ? static_cast<const char*>(value) : "";
    return ok();
}

int BASS_ErrorGetCode() {
    return tError;
}

HSTREAM BASS_FLAC_StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC proc,
                                  void* user) {
    (void)offset;
    Engine& e = engine();
    std::unique_ptr<Parked> old;
    {
        std::lock_guard lk(e.m);
        if (!e.open()) return failWith<HSTREAM>(BASS_ERROR_INIT, 0);
        old = std::move(e.parked);
    }
    discard(std::move(old));
    Connection c;
    DWORD handle = 0;
    int code = 0;
    if (!adoptEarly(url, flags, proc, user, c, handle, code))
        code = openConnection(url, flags, proc, user, c, handle);
    if (code != 0) return failWith<HSTREAM>(code, 0);
    if (!c.sniffed.flac) {
        // Not FLAC: keep the connection for the generic call that follows.
        auto p = std::make_unique<Parked>();
        p->url = url;
        p->conn = std::move(c);
        p->at = Clock::now();
        {
            std::lock_guard lk(e.m);
            if (e.open()) {
                old = std::move(e.parked);
                e.parked = std::move(p);
            }
        }
        discard(std::move(old));
        discard(std::move(p));  // nothing when it was parked
        return failWith<HSTREAM>(BASS_ERROR_FILEFORM, 0);
    }
    return createStream(std::move(c), flags, handle);
}

HSTREAM BASS_StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC proc,
                             void* user) {
    (void)offset;
    Engine& e = engine();
    std::unique_ptr<Parked> parked;
    {
        std::lock_guard lk(e.m);
        if (!e.open()) return failWith<HSTREAM>(BASS_ERROR_INIT, 0);
        parked = std::move(e.parked);
    }
    if (parked && url && parked->url == url && Clock::now() - parked->at < kParkTime &&
        (parked->conn.net->connected() || parked->conn.net->buffered() > 0)) {
        // The connection the FLAC call opened: the caller gets its headers as from a new one.
        if (proc && (flags & BASS_STREAM_STATUS) && !parked->conn.statusAndHeaders.empty())
            proc(parked->conn.statusAndHeaders.c_str(), 0, user);
        Connection c = std::move(parked->conn);
        return createStream(std::move(c), flags, 0);
    }
    discard(std::move(parked));
    Connection c;
    DWORD handle = 0;
    int code = 0;
    if (!adoptEarly(url, flags, proc, user, c, handle, code))
        code = openConnection(url, flags, proc, user, c, handle);
    if (code != 0) return failWith<HSTREAM>(code, 0);
    return createStream(std::move(c), flags, handle);
}

BOOL tembrolaOpenEarly(const char* url, DWORD keepMs) {
    if (!url || !*url) return fail(BASS_ERROR_ILLPARAM);
    Engine& e = engine();
    auto ea = std::make_shared<Early>();
    ea->url = url;
    ea->conn = newConnection();
    {
        std::lock_guard lk(e.m);
        if (e.freeing) return fail(BASS_ERROR_INIT);
        ea->cfg = e.net;
        if (e.early) e.early->conn.net->abort();  // its thread closes it
        e.early = ea;
        e.earlyChanged.notify_all();
    }
    trace("early open");
    std::thread(runEarlyOpen, std::move(ea), std::chrono::milliseconds(keepMs)).detach();
    return ok();
}

BOOL BASS_StreamFree(HSTREAM handle) {
    if (handle == 0) return fail(BASS_ERROR_HANDLE);
    auto s = unregister(handle);
    if (s) {
        s->abort();
        s.reset();  // the decoding thread, if any, lets go of it by itself
        return ok();
    }
    Engine& e = engine();
    std::lock_guard lk(e.m);
    auto it = e.pending.find(handle);
    if (it != e.pending.end()) {
        // Still connecting on another thread: that open fails at once.
        it->second->abort();
        e.pending.erase(it);
        return ok();
    }
    return fail(BASS_ERROR_HANDLE);
}

QWORD BASS_StreamGetFilePosition(HSTREAM handle, DWORD mode) {
    auto s = find(handle);
    if (!s) return failWith<QWORD>(BASS_ERROR_HANDLE, QWORD(-1));
    NetSource& net = s->net();
    QWORD v;
    switch (mode) {
        case BASS_FILEPOS_END:
            v = net.bufferSize();
            break;
        case BASS_FILEPOS_BUFFER:
            v = net.buffered();
            break;
        case BASS_FILEPOS_CONNECTED:
            v = net.connected() ? 1 : 0;
            break;
        case BASS_FILEPOS_CURRENT:
            v = s->bytesRead();
            break;
        case BASS_FILEPOS_DOWNLOAD:
            v = s->bytesRead() + net.buffered();
            break;
        case BASS_FILEPOS_START:
            v = 0;
            break;
        default:
            return failWith<QWORD>(BASS_ERROR_ILLPARAM, QWORD(-1));
    }
    tError = BASS_OK;
    return v;
}

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
    auto s = find(handle);
    if (!s) return fail(BASS_ERROR_HANDLE);
    if (!info) return fail(BASS_ERROR_ILLPARAM);
    *info = BASS_CHANNELINFO{};
    info->freq = s->rate();
    info->chans = s->channels();
    info->flags = s->flags();
    info->origres = s->bits();
    switch (s->sniffedContainer()) {
        case Container::Mp3:
            info->ctype = kCtypeMp3;
            break;
        case Container::Adts:
            info->ctype = kCtypeAac;
            break;
        case Container::Flac:
            info->ctype = kCtypeFlac;
            break;
        case Container::Ogg:
            info->ctype = s->isFlac() ? kCtypeFlacOgg : kCtypeOgg;
            break;
        default:
            info->ctype = 0;
            break;
    }
    return ok();
}

std::optional<std::string> tembrolaChannelTags(DWORD handle, DWORD tags) {
    // The shared pointer keeps the stream alive while its text is copied, even when another
    // thread frees it meanwhile; the stream copies under its own lock.
    auto s = find(handle);
    if (!s) return failWith<std::optional<std::string>>(BASS_ERROR_HANDLE, std::nullopt);
    std::string r;
    switch (tags) {
        case BASS_TAG_HTTP:
            r = s->httpTags();
            break;
        case BASS_TAG_ICY:
            r = s->icyTags();
            break;
        case BASS_TAG_META:
            r = s->metaTag();
            break;
        default:
            break;
    }
    if (r.empty()) return failWith<std::optional<std::string>>(BASS_ERROR_NOTAVAIL, std::nullopt);
    tError = BASS_OK;
    return r;
}

const char* BASS_ChannelGetTags(DWORD handle, DWORD tags) {
    // The caller gets this thread's own copy, valid until its next call for the same kind of
    // tag: no other thread and no release of the stream can change or free it.
    thread_local std::string copies[3];
    std::optional<std::string> text = tembrolaChannelTags(handle, tags);
    if (!text) return nullptr;
    std::string& copy = copies[tags == BASS_TAG_HTTP ? 0 : tags == BASS_TAG_ICY ? 1 : 2];
    copy = std::move(*text);
    return copy.c_str();
}

HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC proc, void* user) {
    (void)param;
    Engine& e = engine();
    std::lock_guard lk(e.m);
    if (!e.streams.count(handle)) return failWith<HSYNC>(BASS_ERROR_HANDLE, 0);
    if (type != BASS_SYNC_META || !proc) return failWith<HSYNC>(BASS_ERROR_ILLPARAM, 0);
    HSYNC h = e.nextSync++;
    if (e.nextSync == 0) e.nextSync = 1;
    e.syncs[h] = SyncEntry{handle, proc, user};
    tError = BASS_OK;
    return h;
}

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
    auto s = find(handle);
    if (!s) return fail(BASS_ERROR_HANDLE);
    if (attrib != BASS_ATTRIB_VOL) return fail(BASS_ERROR_ILLPARAM);
    s->setVolume(value);
    return ok();
}

BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value) {
    auto s = find(handle);
    if (!s) return fail(BASS_ERROR_HANDLE);
    if (attrib != BASS_ATTRIB_VOL || !value) return fail(BASS_ERROR_ILLPARAM);
    *value = s->volume();
    return ok();
}

BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time) {
    auto s = find(handle);
    if (!s) return fail(BASS_ERROR_HANDLE);
    if (attrib != BASS_ATTRIB_VOL) return fail(BASS_ERROR_ILLPARAM);
    s->slideVolume(value, time);
    return ok();
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    (void)restart;  // a live stream cannot start over
    auto s = find(handle);
    if (!s) return fail(BASS_ERROR_HANDLE);
    s->play(onStreamEnded, onStreamMeta);
    return ok();
}

BOOL BASS_ChannelStop(DWORD handle) {
    auto s = find(handle);
    if (!s) return fail(BASS_ERROR_HANDLE);
    s->pause();
    return ok();
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    auto s = find(handle);
    if (!s) return failWith<DWORD>(BASS_ERROR_HANDLE, BASS_ACTIVE_STOPPED);
    tError = BASS_OK;
    return s->activeState();
}

DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
    auto s = find(handle);
    if (!s) return failWith<DWORD>(BASS_ERROR_HANDLE, DWORD(-1));
    if (!buffer || (length & 0x80000000u) == 0)
        return failWith<DWORD>(BASS_ERROR_ILLPARAM, DWORD(-1));
    const DWORD kind = length & 0x7;
    if (kind > 6) return failWith<DWORD>(BASS_ERROR_ILLPARAM, DWORD(-1));
    const size_t n = size_t(256) << kind;  // FFT256 ... FFT16384
    if (!s->fft(n, static_cast<float*>(buffer)))
        return failWith<DWORD>(BASS_ERROR_NOTAVAIL, DWORD(-1));
    tError = BASS_OK;
    return DWORD(n / 2 * sizeof(float));
}

float BASS_GetVolume() {
    Engine& e = engine();
    {
        std::lock_guard lk(e.m);
        if (!e.init) return failWith<float>(BASS_ERROR_INIT, -1.0f);
    }
    const float v = e.pulse.sinkVolume();
    if (v < 0) return failWith<float>(BASS_ERROR_UNKNOWN, -1.0f);
    tError = BASS_OK;
    // The server allows levels above 100 % (amplification); the level reported is 0..1.
    return std::min(v, 1.0f);
}

BOOL BASS_SetVolume(float volume) {
    Engine& e = engine();
    {
        std::lock_guard lk(e.m);
        if (!e.init) return fail(BASS_ERROR_INIT);
    }
    if (volume < 0 || volume > 1) return fail(BASS_ERROR_ILLPARAM);
    if (!e.pulse.setSinkVolume(volume)) return fail(BASS_ERROR_UNKNOWN);
    return ok();
}
