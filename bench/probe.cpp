// Benchmark probe: starts a player, watches the test sink's monitor and reports
//   first_ms  process start to the first audible sample on the monitor
//   onset_ms  process start to the first sample at any level (above -72 dBFS): where the
//             player's sound begins, before a fade-in has reached the audible threshold
//   gap_ms    the longest silence after the first sound (with --play), gaps: silences > 50 ms
//   cpu_ms    user + system CPU time of the player, rss_kb its peak resident set
//   steady_cpu_ms  (with --play) user + system CPU time of the player between its first sound
//             and the end of the play period: what it costs once playing, start-up excluded
// Usage: probe [--play SECONDS] [--source NAME] -- PROGRAM ARGS...
#include <pulse/simple.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// utime + stime of the whole process (every thread, ended ones included) in milliseconds.
long processCpuMs(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char text[1024] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    const char* p = std::strrchr(text, ')');  // the command name may hold blanks
    if (!p) return -1;
    unsigned long utime = 0, stime = 0;
    // After ") ": state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return long((utime + stime) * 1000 / sysconf(_SC_CLK_TCK));
}
constexpr int kRate = 44100;
constexpr int kChunk = kRate / 100;  // 10 ms
constexpr int kThreshold = 300;
constexpr int kFaintThreshold = 8;
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

int main(int argc, char** argv) {
    double play = 0;
    std::string source = "tembrola_test.monitor";
    int i = 1;
    for (; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--play") && i + 1 < argc) play = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--source") && i + 1 < argc) source = argv[++i];
        else if (!std::strcmp(argv[i], "--")) { ++i; break; }
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: probe [--play S] [--source NAME] -- PROGRAM ARGS...\n");
        return 2;
    }
    pa_sample_spec ss{PA_SAMPLE_S16LE, kRate, 1};
    pa_buffer_attr attr{uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(kChunk * 2)};
    int err = 0;
    pa_simple* rec = pa_simple_new(nullptr, "tembrola-bench-probe", PA_STREAM_RECORD, source.c_str(), "probe",
                                   &ss, nullptr, &attr, &err);
    if (!rec) {
        std::fprintf(stderr, "probe: no recording: %d\n", err);
        return 2;
    }
    std::vector<int16_t> buf(kChunk);
    auto readChunk = [&] { return pa_simple_read(rec, buf.data(), buf.size() * 2, &err) == 0; };
    auto above = [&](int threshold, int& at) {
        for (int k = 0; k < kChunk; ++k)
            if (std::abs(int(buf[k])) > threshold) { at = k; return true; }
        return false;
    };
    // Wait for 300 ms of silence, so what follows belongs to the player under test.
    int quiet = 0;
    for (int n = 0; n < 1000 && quiet < 30; ++n) {
        if (!readChunk()) return 2;
        int at;
        quiet = above(kThreshold, at) ? 0 : quiet + 1;
    }
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[i], argv + i);
        _exit(127);
    }
    double first = -1, onset = -1;
    for (;;) {
        if (!readChunk()) break;
        const double now = ms(Clock::now() - t0);
        auto startOf = [&](int at) { return now - (kChunk - at) * 1000.0 / kRate; };
        int at;
        if (onset < 0 && above(kFaintThreshold, at)) onset = startOf(at);
        if (above(kThreshold, at)) {
            first = startOf(at);
            break;
        }
        if (now > 20000) break;
    }
    long longest = 0, run = 0;
    int gaps = 0;
    long steadyCpu = -1;
    if (first >= 0 && play > 0) {
        const long cpuAtFirst = processCpuMs(pid);
        const long total = long(play * kRate);
        for (long done = 0; done < total; done += kChunk) {
            if (!readChunk()) break;
            for (int k = 0; k < kChunk; ++k) {
                if (std::abs(int(buf[k])) <= kThreshold) {
                    ++run;
                } else {
                    if (run > kRate / 20) ++gaps;
                    if (run > longest) longest = run;
                    run = 0;
                }
            }
        }
        if (run > longest) longest = run;
        if (run > kRate / 20) ++gaps;
        const long cpuAtEnd = processCpuMs(pid);
        if (cpuAtFirst >= 0 && cpuAtEnd >= 0) steadyCpu = cpuAtEnd - cpuAtFirst;
    }
    pa_simple_free(rec);
    kill(pid, SIGTERM);
    int status = 0;
    rusage ru{};
    const auto killAt = Clock::now() + std::chrono::seconds(3);
    for (;;) {
        const pid_t r = wait4(pid, &status, WNOHANG, &ru);
        if (r == pid) break;
        if (Clock::now() > killAt) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const long cpu = ru.ru_utime.tv_sec * 1000 + ru.ru_utime.tv_usec / 1000 + ru.ru_stime.tv_sec * 1000 +
                     ru.ru_stime.tv_usec / 1000;
    std::printf("first_ms=%.0f onset_ms=%.0f gap_ms=%.0f gaps=%d cpu_ms=%ld rss_kb=%ld steady_cpu_ms=%ld\n",
                first, onset, longest * 1000.0 / kRate, gaps, cpu, ru.ru_maxrss, steadyCpu);
    return first >= 0 ? 0 : 1;
}
