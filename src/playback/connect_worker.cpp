// The connection worker: one thread per connection attempt. It opens the stream, waits
// until the network buffer holds the configured share, reads the station name from the
// headers, hands over the first title, arms the metadata callback and starts playback.
// Every control, timer and window value it changes is changed on the GUI thread through a
// synchronous hand-over (GuiLink::call); streamHandle, the stream kind and radioVolume are
// atomic and touched under the window's liveness lock (GuiLink::with).
#include <QList>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/main_window.h"
#include "playback/display_trace.h"
#include "playback/gui_link.h"
#include "playback/hooks.h"
#include "playback/playback.h"
#include "titles/player_notification.h"
#include "titles/stream_title.h"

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
void onDownloadStatus(const void* buffer, DWORD length, void*) {
    if (!buffer || length != 0) return;
    auto link = NotifyWindow();
    if (!link) return;
    const QByteArray headers = tagLines(static_cast<const char*>(buffer)).join("\r\n");
    link->post([headers](MainWindow& f) { PlayerNotification(f, PN_Headers, 0, headers); });
}

// The metadata callback (engine thread): reads the title of the current stream.
void MetaSync(HSYNC, DWORD, DWORD, void*) {
    if (auto link = NotifyWindow()) readStreamTitle(link, false);
}

std::atomic<int> g_workersRunning{0};
struct CountRunning {
    CountRunning() { ++g_workersRunning; }
    ~CountRunning() { --g_workersRunning; }
};

void ConnectWorker(std::shared_ptr<GuiLink> link, QByteArray url, quint64 generation) {
    const CountRunning running;
    auto notify = [&link](int code, long long value, const QByteArray& text = {}) {
        return link->call([=](MainWindow& f) { PlayerNotification(f, code, value, text); });
    };
    auto outputClosed = [&] { return link->outputGeneration.load() != generation; };

    // 1-2. Kind "flac"; free the current stream.
    HSTREAM old = 0;
    if (!link->with([&](MainWindow& f) {
            f.setStreamKind(QStringLiteral("flac"));
            old = f.streamHandle.load();
        }))
        return;
    BASS_StreamFree(old);
    // 3. The display shows the tuning text.
    if (!notify(PN_Connecting, 0)) return;
    // 4-5. FLAC first, then any format.
    const DWORD flags = BASS_STREAM_STATUS | BASS_STREAM_BLOCK | BASS_STREAM_AUTOFREE;
    HSTREAM h = BASS_FLAC_StreamCreateURL(url.constData(), 0, flags, onDownloadStatus, nullptr);
    const bool flac = h != 0;
    int error = 0;
    if (!h && !outputClosed()) {
        h = BASS_StreamCreateURL(url.constData(), 0, flags, onDownloadStatus, nullptr);
        if (!h) error = BASS_ErrorGetCode();
    } else if (!h) {
        error = BASS_ErrorGetCode();
    }
    if (outputClosed()) {
        // The output was released while the stream was opening (which aborted the open):
        // nothing to play and nothing to report; free the buttons again.
        if (h) BASS_StreamFree(h);
        link->call([](MainWindow& f) {
            f.connectInProgress = false;
            traceDisplay("Aborted", QString());
        });
        return;
    }
    if (!link->with([&](MainWindow& f) {
            f.streamHandle = h;
            if (!flac) f.setStreamKind(QStringLiteral("mp3"));
        })) {
        if (h) BASS_StreamFree(h);
        return;
    }
    // 6-7. The reconnection of an encoding switch is over; show the status line.
    link->EncodingReconnect = 0;
    if (!link->call([](MainWindow& f) {
            updateBitrateAndStatus(f);
            showStatusLine(f);
        }))
        return;
    // 8. Nothing could be opened.
    if (!h) {
        notify(PN_Error, error);
        return;
    }
    // 9. Buffering: until more than the configured share is buffered.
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
        unsigned preLoading = 0;
        if (!link->call([&](MainWindow& f) {
                PlayerNotification(f, PN_Buffering, static_cast<long long>(progress), {});
                preLoading = static_cast<unsigned>(f.Settings.PreLoading);
            }))
            return;
        if (progress > preLoading) {
            complete = true;
            break;
        }
        if (BASS_StreamGetFilePosition(h, BASS_FILEPOS_CONNECTED) == 0) break;
        // A short pause keeps the poll from flooding the window.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // 10. Buffering complete: the station's name, the playing look, play time.
    if (complete) {
        if (!link->call([](MainWindow& f) {
                setStationDisplay(f, f.stationName);
                startTrayAnimation(f);
                if (f.favouriteButton) f.favouriteButton->setEnabled(true);
                if (f.playTimeTick) f.playTimeTick->start();
                if (f.radioVolumeSlider) f.radioVolume = f.radioVolumeSlider->value() / 100.0f;
            }))
            return;
        BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, 0.0f);
    }
    // 11. Station names from the headers ("icy-name:", case-sensitive), in header order.
    std::optional<std::string> tags = tembrolaChannelTags(h, BASS_TAG_ICY);
    if (!tags) tags = tembrolaChannelTags(h, BASS_TAG_HTTP);
    for (const QByteArray& line : tagLines(tags ? tags->c_str() : nullptr)) {
        if (line.startsWith("icy-name:") && !notify(PN_StationName, 0, line.mid(9))) return;
    }
    // 12-13. The first title, then every metadata change.
    readStreamTitle(link, true);
    BASS_ChannelSetSync(h, BASS_SYNC_META, 0, MetaSync, nullptr);
    // 14-15. Note caption of the spectrum, spectrum area.
    if (!link->call([](MainWindow& f) {
            if (f.Settings.RandInfo == 4 && f.noteCaptionShuffle) f.noteCaptionShuffle->start();
            if (f.spectrumBox) f.spectrumBox->setEnabled(true);
        }))
        return;
    // 16-17. Slide up to the radio volume and play.
    float volume = 0.0f;
    link->with([&](MainWindow& f) { volume = f.radioVolume.load(); });
    BASS_ChannelSlideAttribute(h, BASS_ATTRIB_VOL, volume, 300);
    BASS_ChannelPlay(h, 0);
    // 18-20. Bitrate check on; the buttons are free again; idle display when buffering
    // never completed or the radio was stopped meanwhile.
    link->call([](MainWindow& f) {
        if (f.bitrateCheck) f.bitrateCheck->start();
        f.connectInProgress = false;
        PlaybackState& s = pb(f);
        s.EncodingSwitchedTitle = false;
        s.EncodingSwitchedStation = false;
        if (!s.trayAnimating()) {
            showIdleDisplay(f);
            f.switchToExitCommand();
            if (f.noteCaptionShuffle) f.noteCaptionShuffle->stop();
        }
        bufferingFollowUp(f);
        traceDisplay("Playing", QString());
    });
}
}  // namespace

int connectWorkersRunning() {
    return g_workersRunning.load();
}

void readStreamTitle(const std::shared_ptr<GuiLink>& link, bool wait) {
    HSTREAM h = 0;
    if (!link->with([&](MainWindow& f) { h = f.streamHandle.load(); })) return;
    const std::optional<std::string> meta = tembrolaChannelTags(h, BASS_TAG_META);
    if (!meta) return;
    const std::optional<QByteArray> title = cutStreamTitle(QByteArray(meta->c_str()));
    if (!title) return;
    auto work = [t = *title](MainWindow& f) { PlayerNotification(f, PN_Title, 0, t); };
    if (wait)
        link->call(work);
    else
        link->postLatest(work);
}

void startConnectWorker(MainWindow& f, const QByteArray& url) {
    PlaybackState& s = pb(f);
    std::thread(ConnectWorker, s.link, url, s.link->outputGeneration.load()).detach();
}

void connectSelectedStation(MainWindow& f) {
    if (!f.outputActive && !openAudioOutput(f)) return;
    stopTrayAnimation(f);
    QByteArray url;
    if (f.activeStation == 4) {
        const std::optional<QByteArray> link = hook::ArchiveLinkToPlay(f);
        if (!link) return;  // the archive reader starts the connection itself
        url = *link;
    } else if (f.activeStation >= 0 && f.activeStation < 20) {
        url = pb(f).StationTable[static_cast<size_t>(f.activeStation)].url;
    }
    startConnectWorker(f, url);
}
