// tembrola-play [--preload PERCENT] [--proxy [LOGIN@]HOST:PORT] URL
// Plays a station through Tembrola's engine with the player's pre-buffer rule and prints
// one line per event. With --proxy the station is reached through that HTTP proxy, as the
// player's proxy settings do. With a LOGIN, the password comes from the environment variable
// TEMBROLA_PROXY_PASSWORD, or else is asked for on the terminal (not echoed): a password on
// the command line would be in the process list for every user to read. The old form
// LOGIN:PASSWORD@HOST:PORT still works, with a warning (the last "@" ends the password and
// the first ":" ends the login, so such a password may hold ":" and "@"). Exit status: 0
// when the stream ended (or on SIGINT/SIGTERM), 1 on bad arguments, a missing password or
// no sound output, 2 when the station could not be opened (also when the proxy refuses the
// login).
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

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
    std::fprintf(stderr,
                 "usage: tembrola-play [--preload PERCENT] [--proxy [LOGIN@]HOST:PORT] URL\n"
                 "       (the proxy password: TEMBROLA_PROXY_PASSWORD, or asked for)\n");
    return 1;
}

// The terminal while its echo is off, for a signal that ends the program meanwhile.
int gTty = -1;
termios gTtyBefore{};

void restoreTtyAndDie(int sig) {
    tcsetattr(gTty, TCSANOW, &gTtyBefore);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Asks for the password on the controlling terminal, without echo; nothing when there is
// no terminal.
std::optional<std::string> askPassword(const std::string& forWhom) {
    gTty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (gTty < 0) return std::nullopt;
    if (tcgetattr(gTty, &gTtyBefore) != 0) {
        ::close(gTty);
        return std::nullopt;
    }
    termios quiet = gTtyBefore;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    quiet.c_lflag |= ECHONL;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, restoreTtyAndDie);
    // Echo off before the prompt shows, so that nothing typed after it is echoed.
    tcsetattr(gTty, TCSAFLUSH, &quiet);
    const std::string prompt = "Proxy password for " + forWhom + ": ";
    (void)!::write(gTty, prompt.data(), prompt.size());
    std::string password;
    char c;
    while (::read(gTty, &c, 1) == 1 && c != '\n') password += c;
    tcsetattr(gTty, TCSANOW, &gTtyBefore);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, SIG_DFL);
    ::close(gTty);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

// Where the password of a --proxy argument LOGIN:PASSWORD@HOST:PORT lies, and its length;
// nothing when the argument has none.
std::optional<std::pair<size_t, size_t>> passwordIn(const std::string& arg) {
    const size_t at = arg.rfind('@');
    if (at == std::string::npos) return std::nullopt;
    const size_t scheme = arg.find("://");
    const size_t loginStart = scheme != std::string::npos && scheme < at ? scheme + 3 : 0;
    const size_t colon = arg.find(':', loginStart);
    if (colon >= at) return std::nullopt;
    return std::make_pair(colon + 1, at - colon - 1);
}

// The proxy text for the engine ("login:password@host:port" or "host:port") from the
// --proxy argument; nothing when a login has no password to go with it.
std::optional<std::string> proxyText(std::string arg) {
    const size_t at = arg.rfind('@');
    if (at == std::string::npos) return arg;
    if (passwordIn(arg)) {
        std::fprintf(stderr,
                     "tembrola-play: warning: a password in --proxy can be read by every user "
                     "of this computer in the process list; give --proxy LOGIN@HOST:PORT and "
                     "the password in TEMBROLA_PROXY_PASSWORD, or type it when asked\n");
        return arg;
    }
    std::optional<std::string> password;
    if (const char* fromEnv = std::getenv("TEMBROLA_PROXY_PASSWORD")) {
        password = fromEnv;
        ::unsetenv("TEMBROLA_PROXY_PASSWORD");
    } else {
        password = askPassword(arg);
    }
    if (!password) {
        std::fprintf(stderr,
                     "tembrola-play: no password for the proxy login: set "
                     "TEMBROLA_PROXY_PASSWORD or run on a terminal\n");
        return std::nullopt;
    }
    return arg.insert(at, ":" + *password);
}

}  // namespace

int main(int argc, char** argv) {
    int preload = 50;
    const char* url = nullptr;
    std::optional<std::string> proxyArg, proxy;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--preload") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (!end || *end || v < 0 || v > 100) return usage();
            preload = int(v);
        } else if (std::strcmp(argv[i], "--proxy") == 0 && i + 1 < argc) {
            char* arg = argv[++i];
            if (!*arg) return usage();
            proxyArg = arg;
            // A password given here is blotted out of the arguments at once, so that the
            // process list no longer shows it.
            if (const auto pw = passwordIn(*proxyArg))
                std::memset(arg + pw->first, '*', pw->second);
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return usage();
        } else if (!url) {
            url = argv[i];
        } else {
            return usage();
        }
    }
    if (!url) return usage();
    if (proxyArg && !(proxy = proxyText(*proxyArg))) return 1;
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
    BASS_SetConfigPtr(BASS_CONFIG_NET_PROXY,
                      proxy ? proxy->c_str() : nullptr);  // null: direct connections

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
