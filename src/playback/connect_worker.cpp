// The connection worker: one thread per connection attempt. It opens the stream, waits
// until the network buffer holds the configured share, reads the station name from the
// headers, hands over the first title, arms the metadata callback and starts playback.
// What it finds is told through the player's signals, emitted on the GUI thread through a
// synchronous hand-over (GuiLink::call); the stream handle, the stream kind and the volume
// are atomic and touched under the link's liveness lock (GuiLink::with).
#include <QList>
#include <atomic>
#include <chrono>
#include <thread>

#include "audio/bass.h"
#include "playback/display_trace.h"
#include "playback/gui_link.h"
#include "playback/player.h"
#include "playback/stream_title.h"

namespace {
constexpr QWORD kFailed = static_cast<QWORD>(-1);

// A tag block: NUL-terminated lines, ended by an empty one.
QList<QByteArray> tagLines(const char* tags) {
    QList<QByteArray> lines;
    if (!tags) return lines;
    while (*tags) {
        const QByteArray line(tags);
        lines.append(line);
        tags += line.size() + 1;
    }
    return lines;
}

// The download-status callback of both opening calls (engine thread): the server's header
// text arrives with a length of 0. The headers have no action of their own, so they are handed
// over without waiting (the GUI thread may be waiting for this thread in a release).
void onDownloadStatus(const void* buffer, DWORD length, void* user) {
    if (!buffer || length != 0) return;
    auto link = linkFromUser(user);
    if (!link) return;
    const QByteArray headers = tagLines(static_cast<const char*>(buffer)).join("\r\n");
    link->post([headers](Player& p) { emit p.headersReceived(headers); });
}

// Reads the current stream's metadata and sends the title (worker or engine thread).
void readStreamTitle(const std::shared_ptr<GuiLink>& link, bool wait) {
    HSTREAM h = 0;
    if (!link->with([&](Player& p) { h = p.stream(); })) return;
    const std::optional<std::string> meta = tembrolaChannelTags(h, BASS_TAG_META);
    if (!meta) return;
    const std::optional<QByteArray> title = cutStreamTitle(QByteArray(meta->c_str()));
    if (!title) return;
    auto work = [t = *title](Player& p) { emit p.titleReceived(t); };
    if (wait)
        link->call(work);
    else
        link->postLatest(work);
}

// The metadata callback (engine thread): reads the title of the current stream.
void onMetadataChanged(HSYNC, DWORD, DWORD, void* user) {
    if (auto link = linkFromUser(user)) readStreamTitle(link, false);
}

std::atomic<int> g_workersRunning{0};
struct CountRunning {
    CountRunning() { ++g_workersRunning; }
    ~CountRunning() { --g_workersRunning; }
};

// One attempt's hand-over: tell() runs work on the GUI thread and waits for it; false when
// the player has gone (the worker then simply ends).
struct Attempt {
    std::shared_ptr<GuiLink> link;
    quint64 generation;
    template <class F>
    bool tell(F&& work) const {
        return link->call(std::forward<F>(work));
    }
    bool outputClosed() const { return link->outputGeneration.load() != generation; }
    void* user() const { return link.get(); }
};

// Frees the current stream and opens the new one, FLAC first, then any format; tells the
// player how it went. 0 when there is nothing to play (or no one to play it to).
HSTREAM openStream(const Attempt& at, const QByteArray& url) {
    // The kind is "flac" until known; the current stream goes.
    HSTREAM old = 0;
    if (!at.link->with([&](Player& p) {
            p.setStreamKind(QStringLiteral("flac"));
            old = p.stream();
        }))
        return 0;
    BASS_StreamFree(old);
    if (!at.tell([](Player& p) { emit p.connecting(); })) return 0;

    const DWORD flags = BASS_STREAM_STATUS | BASS_STREAM_BLOCK | BASS_STREAM_AUTOFREE;
    HSTREAM h = BASS_FLAC_StreamCreateURL(url.constData(), 0, flags, onDownloadStatus, at.user());
    const bool flac = h != 0;
    int error = 0;
    if (!h && !at.outputClosed()) {
        h = BASS_StreamCreateURL(url.constData(), 0, flags, onDownloadStatus, at.user());
        if (!h) error = BASS_ErrorGetCode();
    } else if (!h) {
        error = BASS_ErrorGetCode();
    }
    if (at.outputClosed()) {
        // The output was released while the stream was opening (which aborted the open):
        // nothing to play and nothing to report; the buttons are free again.
        if (h) BASS_StreamFree(h);
        at.tell([](Player& p) {
            p.setConnecting(false);
            traceDisplay("Aborted", QString());
            emit p.connectionAborted();
        });
        return 0;
    }
    if (!at.link->with([&](Player& p) {
            p.setStream(h);
            if (!flac) p.setStreamKind(QStringLiteral("mp3"));
        })) {
        if (h) BASS_StreamFree(h);
        return 0;
    }
    // The reconnection of an encoding switch is over; the status line is shown.
    at.link->EncodingReconnect = 0;
    if (!at.tell([](Player& p) { p.refreshStatus(true); })) return 0;
    if (!h) at.tell([error](Player& p) { emit p.connectionFailed(error); });
    return h;
}

enum class Buffering { Complete, Incomplete, Gone };

// Waits until more than the configured share of the network buffer is filled, telling the
// player the level as it grows.
Buffering bufferUntilReady(const Attempt& at, HSTREAM h) {
    QWORD progress = 0;
    for (;;) {
        const QWORD end = BASS_StreamGetFilePosition(h, BASS_FILEPOS_END);
        if (end == kFailed) return Buffering::Incomplete;
        const QWORD buffered = BASS_StreamGetFilePosition(h, BASS_FILEPOS_BUFFER);
        // An end position of 0 (or an unreadable level) counts as nothing buffered yet.
        const QWORD q =
            (end == 0 || buffered == kFailed) ? 0 : qMin<QWORD>(buffered * 100 / end, 100);
        if (q > progress) progress = q;
        unsigned share = 0;
        if (!at.tell([&](Player& p) {
                emit p.bufferingProgress(static_cast<int>(progress));
                share = static_cast<unsigned>(p.preBufferShare());
            }))
            return Buffering::Gone;
        if (progress > share) return Buffering::Complete;
        if (BASS_StreamGetFilePosition(h, BASS_FILEPOS_CONNECTED) == 0)
            return Buffering::Incomplete;
        // A short pause keeps the poll from flooding the window.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The station's names from the headers ("icy-name:", case-sensitive), in header order.
bool announceStationNames(const Attempt& at, HSTREAM h) {
    std::optional<std::string> tags = tembrolaChannelTags(h, BASS_TAG_ICY);
    if (!tags) tags = tembrolaChannelTags(h, BASS_TAG_HTTP);
    for (const QByteArray& line : tagLines(tags ? tags->c_str() : nullptr)) {
        if (!line.startsWith("icy-name:")) continue;
        if (!at.tell([name = line.mid(9)](Player& p) { emit p.stationNameReceived(name); }))
            return false;
    }
    return true;
}

// Slides up to the radio volume and plays; the bitrate check runs from now on and the
// buttons are free again.
void startPlaying(const Attempt& at, HSTREAM h) {
    float volume = 0.0f;
    at.link->with([&](Player& p) { volume = p.volume(); });
    BASS_ChannelSlideAttribute(h, BASS_ATTRIB_VOL, volume, 300);
    BASS_ChannelPlay(h, 0);
    at.tell([](Player& p) {
        p.bitrateCheck.start();
        p.setConnecting(false);
        p.endEncodingSwitches();
        emit p.connectionFinished();
    });
}

void connectionWorker(std::shared_ptr<GuiLink> link, QByteArray url, quint64 generation) {
    const CountRunning running;
    const Attempt at{std::move(link), generation};
    const HSTREAM h = openStream(at, url);
    if (!h) return;
    const Buffering buffering = bufferUntilReady(at, h);
    if (buffering == Buffering::Gone) return;
    if (buffering == Buffering::Complete) {
        // The station's name and the playing look; the play time runs from now.
        if (!at.tell([](Player& p) {
                p.playTimeTick.start();
                emit p.bufferingComplete();
            }))
            return;
        BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 0.0f);
    }
    if (!announceStationNames(at, h)) return;
    // The first title, then every metadata change.
    readStreamTitle(at.link, true);
    BASS_ChannelSetSync(h, BASS_SYNC_META, 0, onMetadataChanged, at.user());
    if (!at.tell([](Player& p) { emit p.streamReady(); })) return;
    startPlaying(at, h);
}
}  // namespace

int Player::workersRunning() {
    return g_workersRunning.load();
}

void Player::startConnection(const QByteArray& url) {
    std::thread(connectionWorker, link_, url, link_->outputGeneration.load()).detach();
}
