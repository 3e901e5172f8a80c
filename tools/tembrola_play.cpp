// tembrola-play [--preload PERCENT] [--proxy [LOGIN:PASSWORD@]HOST:PORT] URL
// Plays a station through Tembrola's engine with the player's pre-buffer rule and prints
// one line per event. With --proxy the station is reached through that HTTP proxy, as the
// player's proxy settings do (the last "@" ends the password and the first ":" ends the
// login, so a password may hold ":" and "@"). Exit status: 0 when the stream ended (or on
// SIGINT/SIGTERM), 1 on bad arguments or no sound output, 2 when the station could not be
// opened (also when the proxy refuses the login).
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "audio/bass.h"
#include "platform/terminal_text.h"
#include "playback/title_cut.h"

namespace {

std::atomic<bool> gStop{false};
std::mutex gOut;
HSTREAM gStream = 0;

void onSignal(int) {
    gStop = true;
}

const auto gStart = std::chrono::steady_clock::now();
const bool gTimes =
    std::getenv("TEMBROLA_PLAY_TIMES") != nullptr;  // prefix lines with ms since start

void say(const std::string& line) {
    std::lock_guard lk(gOut);
    if (gTimes)
        std::fprintf(stdout, "%6lld ",
                     (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - gStart)
                         .count());
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A server's text as it may be printed: its control characters written out.
std::string printable(std::string_view text) {
    return terminaltext::escapeControls(text);
}

// Status line and headers, one "header: " line each. The engine passes them as a tag block,
// NUL-terminated lines ended by an empty one; both creation calls pass the same block when
// the FLAC call leaves the connection to the generic one, and it is printed once.
std::string gHeadersShown;

void CALLBACK_download(const void* buffer, DWORD length, void*) {
    if (length != 0 || !buffer) return;
    std::string block;
    for (const char* p = static_cast<const char*>(buffer); *p; p += std::strlen(p) + 1) {
        block += p;
        block += '\0';
    }
    if (block == gHeadersShown) return;
    gHeadersShown = block;
    for (const char* p = block.c_str(); *p; p += std::strlen(p) + 1) say("header: " + printable(p));
}

void printTitle(HSTREAM h) {
    const std::optional<std::string> meta = tembrolaChannelTags(h, BASS_TAG_META);
    if (!meta) return;
    if (const auto title = titles::cutStreamTitle(*meta)) say("title: " + printable(*title));
}

void onMeta(HSYNC, DWORD channel, DWORD, void*) {
    printTitle(channel);
}

int usage() {
    std::fprintf(
        stderr,
        "usage: tembrola-play [--preload PERCENT] [--proxy [LOGIN:PASSWORD@]HOST:PORT] URL\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int preload = 50;
    const char* url = nullptr;
    const char* proxy = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--preload") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (!end || *end || v < 0 || v > 100) return usage();
            preload = int(v);
        } else if (std::strcmp(argv[i], "--proxy") == 0 && i + 1 < argc) {
            proxy = argv[++i];
            if (!*proxy) return usage();
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return usage();
        } else if (!url) {
            url = argv[i];
        } else {
            return usage();
        }
    }
    if (!url) return usage();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);

    if ((BASS_GetVersion() >> 16) != BASSVERSION) {
        say("error: wrong engine version");
        return 1;
    }
    if (gTimes) say("start");
    // Every stream plays at its own rate: one attempt on the default device tells all.
    if (!BASS_Init(-1, 44100, BASS_DEVICE_DSOUND, nullptr, nullptr)) {
        say("error: " + std::to_string(BASS_ErrorGetCode()));
        return 1;
    }
    if (gTimes) say("init");
    BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 1);
    BASS_SetConfig(BASS_CONFIG_NET_PREBUF, 0);
    BASS_SetConfigPtr(BASS_CONFIG_NET_PROXY, proxy);  // null: direct connections

    const DWORD flags = BASS_STREAM_STATUS | BASS_STREAM_BLOCK | BASS_STREAM_AUTOFREE;
    std::string kind = "flac";
    HSTREAM h = BASS_FLAC_StreamCreateURL(url, 0, flags, CALLBACK_download, nullptr);
    if (!h) {
        kind = "mp3";
        h = BASS_StreamCreateURL(url, 0, flags, CALLBACK_download, nullptr);
    }
    if (!h) {
        say("error: " + std::to_string(BASS_ErrorGetCode()));
        BASS_Free();
        return 2;
    }
    gStream = h;
    BASS_CHANNELINFO info{};
    if (BASS_ChannelGetInfo(h, &info))
        say("opened: " + kind + " " + std::to_string(info.freq) + " Hz " +
            std::to_string(info.chans) + " ch");

    // Pre-buffer: until the buffered share exceeds the threshold or the download ended.
    int shown = -1;
    while (!gStop) {
        const QWORD end = BASS_StreamGetFilePosition(h, BASS_FILEPOS_END);
        const QWORD buf = BASS_StreamGetFilePosition(h, BASS_FILEPOS_BUFFER);
        if (end == QWORD(-1) || buf == QWORD(-1)) break;
        const int pct = end > 0 ? int(buf * 100 / end) : 0;
        if (pct > shown) {
            shown = pct;
            say("buffer: " + std::to_string(pct) + "%");
        }
        if (shown > preload || (preload >= 100 && shown >= 100)) break;
        if (BASS_StreamGetFilePosition(h, BASS_FILEPOS_CONNECTED) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    if (const std::optional<std::string> icy = tembrolaChannelTags(h, BASS_TAG_ICY)) {
        for (const char* p = icy->c_str(); *p; p += std::strlen(p) + 1) {
            if (std::strncmp(p, "icy-name:", 9) == 0) {
                const char* v = p + 9;
                while (*v == ' ') ++v;
                say("icy-name: " + printable(v));
            }
        }
    }
    printTitle(h);
    BASS_ChannelSetSync(h, BASS_SYNC_META, 0, onMeta, nullptr);
    BASS_ChannelPlay(h, 0);
    say("playing");

    int rc = 0;
    while (!gStop) {
        if (BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED) {
            say("ended");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (gStop) say("stopped");
    BASS_StreamFree(h);
    BASS_Free();
    return rc;
}
