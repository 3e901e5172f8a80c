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
// text arrives with a length of 0. Code 8 has no action of its own, so it is handed over
// without waiting (the GUI thread may be waiting for this thread in a release).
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

void ConnectWorker(std::shared_ptr<GuiLink> link, QByteArray url, quint64 generation) {
    const CountRunning running;
    auto tell = [&link](auto&& work) { return link->call(work); };
    auto outputClosed = [&] { return link->outputGeneration.load() != generation; };
    void* const user = link.get();

    // The kind is "flac" until known; the current stream goes.
    HSTREAM old = 0;
    if (!link->with([&](Player& p) {
            p.setStreamKind(QStringLiteral("flac"));
            old = p.stream();
        }))
        return;
    BASS_StreamFree(old);
    if (!tell([](Player& p) { emit p.connecting(); })) return;

    // FLAC first, then any format.
    const DWORD flags = BASS_STREAM_STATUS | BASS_STREAM_BLOCK | BASS_STREAM_AUTOFREE;
    HSTREAM h = BASS_FLAC_StreamCreateURL(url.constData(), 0, flags, onDownloadStatus, user);
    const bool flac = h != 0;
    int error = 0;
    if (!h && !outputClosed()) {
        h = BASS_StreamCreateURL(url.constData(), 0, flags, onDownloadStatus, user);
        if (!h) error = BASS_ErrorGetCode();
    } else if (!h) {
        error = BASS_ErrorGetCode();
    }
    if (outputClosed()) {
        // The output was released while the stream was opening (which aborted the open):
        // nothing to play and nothing to report; the buttons are free again.
        if (h) BASS_StreamFree(h);
        link->call([](Player& p) {
            p.setConnecting(false);
            traceDisplay("Aborted", QString());
            emit p.connectionAborted();
        });
        return;
    }
    if (!link->with([&](Player& p) {
            p.setStream(h);
            if (!flac) p.setStreamKind(QStringLiteral("mp3"));
        })) {
        if (h) BASS_StreamFree(h);
        return;
    }
    // The reconnection of an encoding switch is over; the status line is shown.
    link->EncodingReconnect = 0;
    if (!tell([](Player& p) { p.refreshStatus(true); })) return;
    if (!h) {
        tell([error](Player& p) { emit p.connectionFailed(error); });
        return;
    }

    // Buffering: until more than the configured share is buffered.
    QWORD progress = 0;
    bool complete = false;
    for (;;) {
        const QWORD end = BASS_StreamGetFilePosition(h, BASS_FILEPOS_END);
        if (end == kFailed) break;
        const QWORD buffered = BASS_StreamGetFilePosition(h, BASS_FILEPOS_BUFFER);
        // An end position of 0 (or an unreadable level) counts as nothing buffered yet.
        const QWORD q =
            (end == 0 || buffered == kFailed) ? 0 : qMin<QWORD>(buffered * 100 / end, 100);
        if (q > progress) progress = q;
        unsigned share = 0;
        if (!tell([&](Player& p) {
                emit p.bufferingProgress(static_cast<int>(progress));
                share = static_cast<unsigned>(p.preBufferShare());
            }))
            return;
        if (progress > share) {
            complete = true;
            break;
        }
        if (BASS_StreamGetFilePosition(h, BASS_FILEPOS_CONNECTED) == 0) break;
        // A short pause keeps the poll from flooding the window.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Buffering complete: the station's name and the playing look; play time from now.
    if (complete) {
        if (!tell([](Player& p) {
                p.playTimeTick.start();
                emit p.bufferingComplete();
            }))
            return;
        BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 0.0f);
    }
    // Station names from the headers ("icy-name:", case-sensitive), in header order.
    std::optional<std::string> tags = tembrolaChannelTags(h, BASS_TAG_ICY);
    if (!tags) tags = tembrolaChannelTags(h, BASS_TAG_HTTP);
    for (const QByteArray& line : tagLines(tags ? tags->c_str() : nullptr)) {
        if (!line.startsWith("icy-name:")) continue;
        if (!tell([name = line.mid(9)](Player& p) { emit p.stationNameReceived(name); })) return;
    }
    // The first title, then every metadata change.
    readStreamTitle(link, true);
    BASS_ChannelSetSync(h, BASS_SYNC_META, 0, onMetadataChanged, user);
    if (!tell([](Player& p) { emit p.streamReady(); })) return;
    // Slide up to the radio volume and play.
    float volume = 0.0f;
    link->with([&](Player& p) { volume = p.volume(); });
    BASS_ChannelSlideAttribute(h, BASS_ATTRIB_VOL, volume, 300);
    BASS_ChannelPlay(h, 0);
    // The bitrate check runs; the buttons are free again.
    link->call([](Player& p) {
        p.bitrateCheck.start();
        p.setConnecting(false);
        p.endEncodingSwitches();
        emit p.connectionFinished();
    });
}
}  // namespace

int Player::workersRunning() {
    return g_workersRunning.load();
}

void Player::startConnection(const QByteArray& url) {
    std::thread(ConnectWorker, link_, url, link_->outputGeneration.load()).detach();
}
