#include "audio/net_source.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "audio/bass.h"
#include "audio/http_headers.h"
#include "audio/icy_parser.h"
#include "audio/playlist.h"
#include "audio/ring_buffer.h"
#include "version.h"

namespace audio {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kMaxRedirects = 5;
constexpr int kMaxPlaylistDepth = 5;  // playlists nested deeper are a format error
constexpr int kMaxConnections = 10;   // connections one open() may make
constexpr int kDefaultKbps = 128;     // assumed until the stream tells its bitrate
// Body bytes held while the kind of the answer is not yet known. With metadata after every
// audio byte a server could otherwise keep the decision (and the memory) growing.
constexpr size_t kMaxProbeBytes = 64 * 1024;

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        // libcurl's TLS library would load its tables of error texts at this point (some
        // 0.7 MB that stay resident for the life of the process); nothing of ours shows them,
        // since a failed connection is reported by its kind. The configuration is still
        // loaded, by libcurl's own initialisation.
        OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_SSL_STRINGS | OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS,
                         nullptr);
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

int curlError(CURLcode rc) {
    switch (rc) {
        case CURLE_OPERATION_TIMEDOUT:
            return BASS_ERROR_TIMEOUT;
        case CURLE_COULDNT_RESOLVE_PROXY:
            return BASS_ERROR_NONET;
        default:
            return BASS_ERROR_FILEOPEN;
    }
}

struct SList {
    curl_slist* list = nullptr;
    ~SList() { curl_slist_free_all(list); }
    void add(const char* s) { list = curl_slist_append(list, s); }
};

}  // namespace

struct NetSource::Impl {
    enum class Phase { Idle, Connecting, Ready, Failed };

    // One HTTP request (redirects included) and what came back.
    struct Transfer {
        enum class Mode { Undecided, Audio, Playlist };
        Impl* d = nullptr;
        CURL* easy = nullptr;
        std::string url;
        int depth = 0;
        ResponseHeaders response;  // status line and header lines of the latest response
        Mode mode = Mode::Undecided;
        std::string probe;  // first body bytes while the kind is unknown
        // The probe as the decoder would see it, in-band metadata blocks taken out: what the
        // answer is gets judged on these (with metadata after every audio byte, the raw bytes
        // of a text look binary because of the length bytes). Grown with each piece.
        std::string probeAudio;
        std::unique_ptr<IcyParser> probeParser;
        std::string body;           // playlist text
        bool playlistFull = false;  // stopped at the playlist size limit
        int error = 0;              // why we stopped the transfer ourselves
        Clock::time_point lastActivity;
        std::unique_ptr<IcyParser> icy;
        std::string effectiveUrl;
    };

    NetConfig cfg;
    MetaCallback onMeta;
    CURLM* multi = nullptr;
    std::thread thread;
    RingBuffer ring{static_cast<size_t>(kDefaultKbps) * 625};
    std::atomic<bool> abortFlag{false};
    std::atomic<bool> connectedFlag{false};
    int connectionsLeft = kMaxConnections;  // download thread only

    mutable std::mutex m;
    std::condition_variable cv;
    Phase phase = Phase::Idle;
    int error = 0;
    std::string statusLine;
    std::vector<std::string> headers;
    std::string contentType;
    int kbps = 0;

    size_t capacityFor(int rate) const {
        double seconds = cfg.bufferSeconds > 0 ? cfg.bufferSeconds : 5.0;
        return static_cast<size_t>(std::llround(rate * 125.0 * seconds));
    }

    void threadMain(const std::string& url);
    int openUrl(const std::string& url, int depth);
    CURLcode runTransfer(Transfer& t, bool& stalled);
    void addToProbe(Transfer& t, const uint8_t* p, size_t n);
    bool handleKind(Transfer& t, BodyKind kind);
    void startAudio(Transfer& t);
    void writeAudio(const uint8_t* p, size_t n);
    void markReady();

    static size_t onHeader(char* p, size_t size, size_t n, void* user);
    static size_t onBody(char* p, size_t size, size_t n, void* user);
};

void NetSource::Impl::threadMain(const std::string& url) {
    int rc = openUrl(url, 0);
    connectedFlag = false;
    ring.close();
    std::lock_guard<std::mutex> l(m);
    if (phase == Phase::Connecting) {
        phase = Phase::Failed;
        error = rc != 0 ? rc : BASS_ERROR_FILEOPEN;
    }
    cv.notify_all();
}

int NetSource::Impl::openUrl(const std::string& url, int depth) {
    if (abortFlag) return BASS_ERROR_FILEOPEN;
    if (connectionsLeft <= 0) return BASS_ERROR_FILEOPEN;
    --connectionsLeft;

    Transfer t;
    t.d = this;
    t.url = url;
    t.depth = depth;
    bool stalled = false;
    CURLcode rc = runTransfer(t, stalled);

    auto ready = [&] {
        std::lock_guard<std::mutex> l(m);
        return phase == Phase::Ready;
    };
    if (ready()) return 0;  // the stream played and has ended
    if (abortFlag) return BASS_ERROR_FILEOPEN;
    if (t.error) return t.error;
    if (stalled) return BASS_ERROR_TIMEOUT;
    if (rc != CURLE_OK && !(t.mode == Transfer::Mode::Playlist && t.playlistFull))
        return curlError(rc);

    if (t.mode == Transfer::Mode::Undecided) {
        if (t.probe.empty()) return BASS_ERROR_FILEOPEN;  // an empty answer
        std::string type;
        {
            std::lock_guard<std::mutex> l(m);
            type = contentType;
        }
        BodyKind kind = classifyBody(type, t.url, t.probeAudio, true);
        if (!handleKind(t, kind)) return t.error ? t.error : BASS_ERROR_FILEOPEN;
        if (t.mode == Transfer::Mode::Audio) return ready() ? 0 : BASS_ERROR_FILEOPEN;
    }
    if (t.mode == Transfer::Mode::Audio) return BASS_ERROR_FILEOPEN;  // no audio byte came

    const std::vector<std::string> entries = parsePlaylist(t.body, t.effectiveUrl);
    if (entries.empty()) return BASS_ERROR_FILEFORM;
    int last = BASS_ERROR_FILEFORM;
    for (const std::string& e : entries) {
        if (abortFlag || connectionsLeft <= 0) break;
        int r = openUrl(e, depth + 1);
        if (r == 0) return 0;
        last = r;
    }
    return last;
}

CURLcode NetSource::Impl::runTransfer(Transfer& t, bool& stalled) {
    CURL* e = curl_easy_init();
    if (!e) return CURLE_OUT_OF_MEMORY;
    t.easy = e;
    SList aliases, requestHeaders;
    aliases.add("ICY 200 OK");
    requestHeaders.add("Icy-MetaData: 1");
    static const std::string userAgent = std::string("Tembrola/") + TEMBROLA_VERSION_TEXT;

    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_HTTP200ALIASES, aliases.list);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, requestHeaders.list);
    curl_easy_setopt(e, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(cfg.timeoutMs, 1)));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // Do not wait for a host name lookup that is still running when the stream is dropped.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
    const ProxySetting proxy = parseProxy(cfg.proxy);
    curl_easy_setopt(e, CURLOPT_PROXY, proxy.address.c_str());  // "" = direct connection
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");  // no host bypasses it (nor the environment)
    if (!proxy.user.empty() || !proxy.password.empty()) {
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, proxy.user.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
    }
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);

    CURLcode result = CURLE_OK;
    const auto started = Clock::now();
    t.lastActivity = started;
    const auto timeout = std::chrono::milliseconds(std::max(cfg.timeoutMs, 1));
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
        curl_easy_cleanup(e);
        return CURLE_FAILED_INIT;
    }
    for (;;) {
        if (abortFlag) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        bool done = false;
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
                result = msg->data.result;
                done = true;
            }
        }
        if (done || running == 0) break;
        if (abortFlag) continue;
        const auto now = Clock::now();
        auto idle = now - t.lastActivity;
        // Before audio flows, a server that trickles its headers or playlist byte by byte
        // is cut off too: the whole answer has to be in within two network timeouts.
        if (t.mode != Transfer::Mode::Audio && now - started >= 2 * timeout) idle = timeout;
        if (idle >= timeout) {
            stalled = true;
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        Clock::duration wait = timeout - idle;
        if (t.mode != Transfer::Mode::Audio) wait = std::min(wait, started + 2 * timeout - now);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wait);
        int waitMs = static_cast<int>(std::clamp<long long>(left.count() + 1, 1, 1000));
        curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
    }
    char* eff = nullptr;
    if (curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff)
        t.effectiveUrl = eff;
    else
        t.effectiveUrl = t.url;
    curl_multi_remove_handle(multi, e);
    curl_easy_cleanup(e);
    t.easy = nullptr;
    return result;
}

size_t NetSource::Impl::onHeader(char* p, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t total = size * n;
    if (t->d->abortFlag) return 0;
    t->lastActivity = Clock::now();
    t->response.addLine(std::string_view(p, total));
    return total;
}

size_t NetSource::Impl::onBody(char* p, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    Impl* d = t->d;
    const size_t total = size * n;
    if (d->abortFlag) return 0;
    t->lastActivity = Clock::now();
    const auto* bytes = reinterpret_cast<const uint8_t*>(p);
    switch (t->mode) {
        case Transfer::Mode::Undecided: {
            long code = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
            if (code < 200 || code >= 300) {
                t->error = BASS_ERROR_FILEOPEN;
                return 0;
            }
            d->addToProbe(*t, bytes, total);
            char* ct = nullptr;
            curl_easy_getinfo(t->easy, CURLINFO_CONTENT_TYPE, &ct);
            char* eff = nullptr;
            curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &eff);
            {
                std::lock_guard<std::mutex> l(d->m);
                d->contentType = ct ? ct : "";
            }
            const std::string& head = t->probeAudio;
            BodyKind kind = classifyBody(ct ? ct : "", eff ? eff : t->url, head, false);
            if (kind == BodyKind::NeedMore && t->probe.size() >= kMaxProbeBytes)
                kind = classifyBody(ct ? ct : "", eff ? eff : t->url, head, true);
            if (!d->handleKind(*t, kind)) return 0;
            break;
        }
        case Transfer::Mode::Playlist: {
            size_t room = kPlaylistMaxBytes - t->body.size();
            t->body.append(p, std::min(room, total));
            if (total > room) {
                t->playlistFull = true;
                return 0;
            }
            break;
        }
        case Transfer::Mode::Audio:
            t->icy->feed(bytes, total);
            break;
    }
    if (d->abortFlag) return 0;
    t->lastActivity = Clock::now();  // time spent waiting for buffer room is not a stall
    return total;
}

// Keeps the first body bytes, and the audio bytes among them, while the kind is unknown.
void NetSource::Impl::addToProbe(Transfer& t, const uint8_t* p, size_t n) {
    t.probe.append(reinterpret_cast<const char*>(p), n);
    if (!t.probeParser) {
        t.probeParser = std::make_unique<IcyParser>(
            t.response.metaint(),
            [&t](const uint8_t* a, size_t k) {
                t.probeAudio.append(reinterpret_cast<const char*>(a), k);
            },
            [](const std::string&, uint64_t) {});
    }
    t.probeParser->feed(p, n);
}

// Acts on the kind of the answer; false stops the transfer (t.error says why).
bool NetSource::Impl::handleKind(Transfer& t, BodyKind kind) {
    if (kind != BodyKind::NeedMore) {
        t.probeParser.reset();
        std::string().swap(t.probeAudio);
    }
    switch (kind) {
        case BodyKind::NeedMore:
            return true;
        case BodyKind::Html:
        case BodyKind::Unknown:
            t.error = BASS_ERROR_FILEFORM;
            return false;
        case BodyKind::Playlist:
            if (!cfg.followPlaylists || t.depth >= kMaxPlaylistDepth) {
                t.error = BASS_ERROR_FILEFORM;
                return false;
            }
            t.mode = Transfer::Mode::Playlist;
            t.body = t.probe.substr(0, kPlaylistMaxBytes);
            t.probe.clear();
            return true;
        case BodyKind::Audio: {
            t.mode = Transfer::Mode::Audio;
            startAudio(t);
            std::string first;
            first.swap(t.probe);
            t.icy->feed(reinterpret_cast<const uint8_t*>(first.data()), first.size());
            return !abortFlag;
        }
    }
    return false;
}

void NetSource::Impl::startAudio(Transfer& t) {
    const uint64_t metaint = t.response.metaint();
    int rate = t.response.bitrateKbps();
    {
        std::lock_guard<std::mutex> l(m);
        statusLine = t.response.status;
        headers = t.response.lines;
        kbps = rate;
    }
    if (rate > 0) ring.setCapacity(capacityFor(rate));
    t.icy = std::make_unique<IcyParser>(
        metaint, [this](const uint8_t* p, size_t n) { writeAudio(p, n); },
        [this](const std::string& text, uint64_t offset) {
            if (onMeta) onMeta(MetaEvent{text, offset});
        });
}

void NetSource::Impl::writeAudio(const uint8_t* p, size_t n) {
    bool first;
    {
        std::lock_guard<std::mutex> l(m);
        first = phase == Phase::Connecting;
    }
    if (first) {
        // Let open() return as soon as the first bytes are readable, before the download
        // thread may have to wait for room.
        size_t k = ring.tryWrite(p, n);
        markReady();
        p += k;
        n -= k;
    }
    if (n) ring.write(p, n);
}

void NetSource::Impl::markReady() {
    std::lock_guard<std::mutex> l(m);
    if (phase == Phase::Connecting) phase = Phase::Ready;
    cv.notify_all();
}

ProxySetting parseProxy(const std::string& text) {
    ProxySetting s;
    std::string_view t = trimBlanks(text);
    size_t at = t.rfind('@');
    if (at != std::string_view::npos) {
        std::string_view cred = t.substr(0, at);
        // A scheme in front ("http://login:password@...") belongs to the address.
        std::string scheme;
        size_t sep = cred.find("://");
        if (sep != std::string_view::npos) {
            scheme = std::string(cred.substr(0, sep + 3));
            cred.remove_prefix(sep + 3);
        }
        size_t colon = cred.find(':');
        s.user = std::string(cred.substr(0, colon));
        if (colon != std::string_view::npos) s.password = std::string(cred.substr(colon + 1));
        s.address = scheme + std::string(t.substr(at + 1));
    } else {
        s.address = std::string(t);
    }
    return s;
}

NetSource::NetSource() : d(std::make_unique<Impl>()) {
    globalInit();
    d->multi = curl_multi_init();
}

NetSource::~NetSource() {
    abort();
    if (d->thread.joinable()) d->thread.join();
    if (d->multi) curl_multi_cleanup(d->multi);
}

int NetSource::open(const std::string& url, const NetConfig& cfg, HeaderCallback onHeaders,
                    MetaCallback onMeta) {
    {
        std::lock_guard<std::mutex> l(d->m);
        if (d->phase != Impl::Phase::Idle) return BASS_ERROR_ALREADY;
        if (d->abortFlag || !d->multi) {
            d->phase = Impl::Phase::Failed;
            d->error = BASS_ERROR_FILEOPEN;
            return d->error;
        }
        d->phase = Impl::Phase::Connecting;
        d->cfg = cfg;
        d->onMeta = std::move(onMeta);
    }
    d->ring.setCapacity(d->capacityFor(kDefaultKbps));
    d->connectedFlag = true;
    d->thread = std::thread([impl = d.get(), url] { impl->threadMain(url); });

    std::string text;
    {
        std::unique_lock<std::mutex> l(d->m);
        d->cv.wait(l, [&] { return d->phase != Impl::Phase::Connecting || d->abortFlag; });
        if (d->abortFlag) return BASS_ERROR_FILEOPEN;
        if (d->phase != Impl::Phase::Ready) return d->error;
        text = d->statusLine;
        for (const std::string& h : d->headers) text += "\r\n" + h;
    }
    if (onHeaders) onHeaders(text);
    return 0;
}

size_t NetSource::read(uint8_t* dst, size_t n) {
    {
        std::lock_guard<std::mutex> l(d->m);
        if (d->phase == Impl::Phase::Idle) return 0;
    }
    return d->ring.read(dst, n);
}

size_t NetSource::peek(uint8_t* dst, size_t n) {
    {
        std::lock_guard<std::mutex> l(d->m);
        if (d->phase == Impl::Phase::Idle) return 0;
    }
    return d->ring.peek(dst, n);
}

void NetSource::abort() {
    d->abortFlag = true;
    d->ring.abort();
    {
        std::lock_guard<std::mutex> l(d->m);
        d->cv.notify_all();
    }
    if (d->multi) curl_multi_wakeup(d->multi);
}

bool NetSource::aborted() const {
    return d->abortFlag;
}

void NetSource::setBitrateKbps(int kbps) {
    if (kbps < ResponseHeaders::kMinKbps || kbps > ResponseHeaders::kMaxKbps) return;
    {
        std::lock_guard<std::mutex> l(d->m);
        d->kbps = kbps;
    }
    d->ring.setCapacity(d->capacityFor(kbps));
}

uint64_t NetSource::bufferSize() const {
    return d->ring.capacity();
}
uint64_t NetSource::buffered() const {
    return d->ring.size();
}
bool NetSource::connected() const {
    return d->connectedFlag;
}

std::string NetSource::httpHeaders() const {
    std::lock_guard<std::mutex> l(d->m);
    if (d->statusLine.empty() && d->headers.empty()) return {};
    std::string out = d->statusLine;
    out.push_back('\0');
    for (const std::string& h : d->headers) {
        out += h;
        out.push_back('\0');
    }
    return out;
}

std::string NetSource::icyHeaders() const {
    std::lock_guard<std::mutex> l(d->m);
    std::string out;
    for (const std::string& h : d->headers) {
        if (startsWithCi(h, "icy-")) {
            out += h;
            out.push_back('\0');
        }
    }
    return out;
}

std::string NetSource::contentType() const {
    std::lock_guard<std::mutex> l(d->m);
    return d->contentType;
}

int NetSource::bitrateKbps() const {
    std::lock_guard<std::mutex> l(d->m);
    return d->kbps;
}

}  // namespace audio
