#!/usr/bin/env python3
"""The table of bench/whole_player.sh: min / median / max per player and measure, the ratios
against the targets, written to bench/whole_player_results.md and, as medians, into the
README's benchmark table between its whole-player markers.

    whole_player_report.py RESULTS RESULTS_MD README RUNS PLAY_SECONDS
"""
import datetime
import os
import platform
import re
import statistics
import sys

BEGIN = "<!-- whole-player:begin -->"
END = "<!-- whole-player:end -->"
PLAYERS = ["tembrola", "goodvibes", "mpv", "tembrola-play"]


def read(path):
    rows = {}
    for line in open(path):
        who, *kv = line.split()
        f = dict(x.split("=", 1) for x in kv if "=" in x)
        if float(f.get("first_ms", -1)) < 0:
            continue  # no sound at all: the run counts for nothing
        r = rows.setdefault(who, {"first": [], "onset": [], "fade": [], "cpu": [], "rss": []})
        r["first"].append(float(f["first_ms"]))
        if float(f.get("onset_ms", -1)) >= 0:
            r["onset"].append(float(f["onset_ms"]))
            # From the sound's start to the audible threshold: a fade-in's share of the first sound.
            r["fade"].append(float(f["first_ms"]) - float(f["onset_ms"]))
        if float(f.get("steady_cpu_ms", -1)) >= 0:
            r["cpu"].append(float(f["steady_cpu_ms"]) / 1000)
        r["rss"].append(float(f["rss_kb"]) / 1024)
    return rows


def main():
    src, dst, readme, runs, secs = sys.argv[1:6]
    rows = read(src)
    missing = [p for p in PLAYERS if not rows.get(p, {}).get("first")]
    if missing:
        sys.exit("bench: no sound from " + ", ".join(missing))

    def med(who, key):
        v = rows[who][key]
        return statistics.median(v) if v else float("nan")

    def spread(who, key, fmt):
        v = rows[who][key]
        if not v:
            return "–"
        return f"{fmt(min(v))} / **{fmt(statistics.median(v))}** / {fmt(max(v))}"

    ms = lambda x: f"{x:.0f} ms"
    sec = lambda x: f"{x:.2f} s"
    mb = lambda x: f"{x:.1f} MB"
    t_first, g_first, p_first = med("tembrola", "first"), med("goodvibes", "first"), med("tembrola-play", "first")
    t_cpu, g_cpu, m_cpu = med("tembrola", "cpu"), med("goodvibes", "cpu"), med("mpv", "cpu")
    t_rss, g_rss = med("tembrola", "rss"), med("goodvibes", "rss")
    t_onset, p_onset, t_fade = med("tembrola", "onset"), med("tembrola-play", "onset"), med("tembrola", "fade")
    yes = lambda ok: "yes" if ok else "no"
    # The station's start is compared with the engine alone at the sound's first sample: from
    # there the whole player's first audible sample also waits for the 300 ms fade-in every
    # station starts with (tembrola-play has none), which at the default volume of 20 % reaches
    # the audible threshold about halfway and is part of what the user hears.
    # Each verdict once, for both tables.
    first_ok = t_first <= 0.75 * g_first
    start_ok = t_onset <= p_onset + 120
    cpu_g_ok, cpu_m_ok = t_cpu <= g_cpu, t_cpu <= m_cpu
    rss_ok = t_rss <= 0.8 * g_rss
    targets = [
        ("first sound ≤ 0.75 × Goodvibes", f"{t_first / g_first:.2f}", yes(first_ok)),
        ("station's start (first sample at any level) ≤ tembrola-play + 120 ms",
         f"{t_onset - p_onset:+.0f} ms", yes(start_ok)),
        (f"first audible sample against tembrola-play (start, then the fade-in's {t_fade:.0f} ms "
         f"to the audible threshold)", f"{t_first - p_first:+.0f} ms", "–"),
        ("steady CPU ≤ 1.0 × Goodvibes", f"{t_cpu / g_cpu:.2f}", yes(cpu_g_ok)),
        ("steady CPU ≤ 1.0 × mpv", f"{t_cpu / m_cpu:.2f}", yes(cpu_m_ok)),
        ("peak RSS ≤ 0.8 × Goodvibes", f"{t_rss / g_rss:.2f}", yes(rss_ok)),
    ]

    cpu_name = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    now = datetime.datetime.now(datetime.timezone.utc)
    with open(dst, "w") as out:
        out.write("# The whole player against Goodvibes and mpv\n\n")
        out.write(f"- Date: {now:%Y-%m-%d %H:%M} UTC\n")
        out.write(f"- Machine: {cpu_name}, {os.cpu_count()} cores, Linux {platform.release()}\n")
        out.write(f"- Command: `bench/whole_player.sh BUILD_DIR` ({runs} interleaved rounds, "
                  f"{secs} s of play after the first sound)\n")
        out.write("- Stream: the fixture's Icecast /mp3 mount, MP3 128 kbit/s 44.1 kHz stereo, burst on "
                  "connect; PulseAudio null sink, Xvfb\n")
        out.write("- tembrola: the real binary, a fresh portable copy per run, station button 0 resumed at "
                  "launch, window shown, analyser at 17 ms; Goodvibes: `goodvibes URL`; mpv: `mpv --no-video "
                  "--no-config --no-terminal --ao=pulse URL`; tembrola-play: `tembrola-play URL`\n")
        out.write("- Every player in a fresh home (HOME, XDG folders)\n\n")
        out.write("min / **median** / max:\n\n")
        out.write("| measure | " + " | ".join(PLAYERS) + " |\n|---|" + "---|" * len(PLAYERS) + "\n")
        out.write("| launch to first audible sample | " + " | ".join(spread(p, "first", ms) for p in PLAYERS) + " |\n")
        out.write("| launch to the first sample at any level (above -72 dBFS) | "
                  + " | ".join(spread(p, "onset", ms) for p in PLAYERS) + " |\n")
        out.write(f"| CPU in the {secs} s after first sound | " + " | ".join(spread(p, "cpu", sec) for p in PLAYERS) + " |\n")
        out.write("| from the first sample to the first audible one (a fade-in's share) | "
                  + " | ".join(spread(p, "fade", ms) for p in PLAYERS) + " |\n")
        out.write("| peak RSS | " + " | ".join(spread(p, "rss", mb) for p in PLAYERS) + " |\n\n")
        out.write("| target | figure | met |\n|---|---|---|\n")
        for name, fig, ok in targets:
            out.write(f"| {name} | {fig} | {ok} |\n")

    for name, fig, ok in targets:
        print(f"{name:<40} {fig:>8}  {ok}")

    rows_md = (
        f"{BEGIN}\n"
        f"| whole player, launch to first audible sample, station resumed at start "
        f"(`bench/whole_player.sh`) | {t_first:.0f} ms | Goodvibes {g_first:.0f} ms "
        f"(mpv {med('mpv', 'first'):.0f} ms, tembrola-play {p_first:.0f} ms) | {t_first / g_first:.2f} | "
        f"≤ 0.75 × Goodvibes | {yes(first_ok)} |\n"
        f"| whole player, launch to the first sample at any level: the station's start, before its "
        f"300 ms fade-in reaches the audible threshold ({t_fade:.0f} ms later at the default volume "
        f"of 20 %) | {t_onset:.0f} ms | tembrola-play {p_onset:.0f} ms "
        f"(Goodvibes {med('goodvibes', 'onset'):.0f} ms, mpv {med('mpv', 'onset'):.0f} ms) | "
        f"{t_onset - p_onset:+.0f} ms | ≤ tembrola-play + 120 ms | {yes(start_ok)} |\n"
        f"| whole player, CPU in the {secs} s after first sound, window shown, analyser at 59 frames/s | "
        f"{t_cpu:.2f} s | Goodvibes {g_cpu:.2f} s, mpv {m_cpu:.2f} s | "
        f"{t_cpu / g_cpu:.2f} / {t_cpu / m_cpu:.2f} | ≤ 1.0 × Goodvibes and ≤ 1.0 × mpv | {yes(cpu_g_ok and cpu_m_ok)} |\n"
        f"| whole player, peak RSS | {t_rss:.1f} MB | Goodvibes {g_rss:.1f} MB | {t_rss / g_rss:.2f} | "
        f"≤ 0.8 × Goodvibes | {yes(rss_ok)} |\n"
        f"{END}")
    text = open(readme, encoding="utf-8").read()
    if BEGIN in text and END in text:
        text = re.sub(re.escape(BEGIN) + ".*?" + re.escape(END), lambda _: rows_md, text, flags=re.S)
        open(readme, "w", encoding="utf-8").write(text)
    else:
        print("bench: the README has no whole-player markers; rows not written", file=sys.stderr)


if __name__ == "__main__":
    main()
