#!/usr/bin/env bash
# CPU time of the whole player (the real `tembrola` binary) playing Icecast's /mp3 mount
# (MP3 128 kbit/s) with its spectrum analyser drawing every 17 ms, against mpv playing the
# same stream without video, in the same run, alternating run by run. Writes the medians and
# their ratio to bench/spectrum_results.md.
#
#   bench/spectrum_cpu.sh BUILD_DIR      (a RelWithDebInfo build with the `tembrola` target;
#                                         SECONDS_PER_RUN=60 per player and run, RUNS=3,
#                                         SIGNALS="tone changing")
#
# Each player run gets a fresh portable copy of the player in a temporary folder: station
# button 0 points at the fixture's /mp3 mount (StationsBtn/0.ini) and the restart marker
# fixplay.tmp makes it start that station at once, with its window shown; its own
# XDG_RUNTIME_DIR keeps its single-instance lock apart. Both players run under the fixture's
# Xvfb and PulseAudio (null sink). The CPU figure is user + system time of all the process's
# threads, read from /proc/PID/stat when SECONDS_PER_RUN have passed since its start, just
# before it is stopped with SIGTERM (bench/spectrum_measure.py), and again counted only from
# the 10th second on (steady state: each player's own start-up left out, the figure the
# targets are judged by). Before the figure counts, the
# run checks that the player plays (an uncorked PulseAudio sink input of its process) and that
# the analyser draws (its box holds bars: pixels off its background colour).
#
# Two streams, both MP3 128 kbit/s: the fixture's steady 440 Hz tone (its bars stand still,
# so most frames equal the one before and are not sent to the X server again), and a
# changing signal made here (two swept tones, one pulsing), whose bars move every frame as
# music's do.
set -euo pipefail

build=${1:?usage: bench/spectrum_cpu.sh BUILD_DIR}
seconds=${SECONDS_PER_RUN:-60}
runs=${RUNS:-3}
signals=${SIGNALS:-tone changing}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "$build" && pwd)
player="$build/src/tembrola"
[ -x "$player" ] || { echo "bench: $player not built (cmake --build $build --target tembrola)" >&2; exit 1; }

# Tools of the run, installed when missing.
packages=(mpv xdotool imagemagick)
"$root/scripts/install-deps.sh" --only "${packages[@]}"

fx=$(mktemp -d /tmp/tembrola-spectrum-bench-XXXXXX)
cleanup() {
  "$root/tests/fixture/fixture.sh" stop "$fx" >/dev/null 2>&1 || true
  rm -rf "$fx"
}
trap cleanup EXIT
"$root/tests/fixture/fixture.sh" start "$fx" >/dev/null
# shellcheck disable=SC1091
source "$fx/env.sh"

# The changing signal: a tone sweeping between 100 and 500 Hz (every 2.5 s) and one between
# 380 and 620 Hz (every 4 s) whose loudness pulses four times a second, within what the
# analyser shows at its default quality (54 to 667 Hz); MP3 128 kbit/s on its own mount.
changing="0.35*sin(2*PI*300*t+500*(1-cos(0.8*PI*t)))+0.3*abs(sin(4*PI*t))*sin(2*PI*500*t+480*(1-cos(0.5*PI*t)))"
setsid timeout 7200 ffmpeg -hide_banner -nostdin -loglevel error -re \
  -f lavfi -i "aevalsrc=${changing}:s=44100" -ac 2 -c:a libmp3lame -b:a 128k -f mp3 \
  -ice_name "Changing" -content_type audio/mpeg \
  "icecast://source:${ICECAST_SOURCE_PASSWORD}@127.0.0.1:${ICECAST_PORT}/changing" \
  >"$fx/ffmpeg-changing.log" 2>&1 &
echo $! >> "$fx/pids"
sleep 3  # let the sources settle

results="$fx/results.txt"
: > "$results"
for signal in $signals; do
  case $signal in
    tone) url="http://127.0.0.1:${ICECAST_PORT}/mp3" ;;
    changing) url="http://127.0.0.1:${ICECAST_PORT}/changing" ;;
    *) echo "bench: unknown signal $signal" >&2; exit 1 ;;
  esac
  for ((r = 1; r <= runs; r++)); do
    # Alternate which player goes first, so neither always meets a warmer machine.
    if ((r % 2)); then order=(tembrola mpv); else order=(mpv tembrola); fi
    for who in "${order[@]}"; do
      line=$(python3 "$here/spectrum_measure.py" "$who" "$seconds" "$url" "$player" "$fx")
      echo "$signal $line" | tee -a "$results"
    done
  done
done

python3 - "$results" "$here/spectrum_results.md" "$runs" "$seconds" <<'PY'
import datetime, os, platform, statistics, sys
src, dst, runs, secs = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
rows = {}
for line in open(src):
    signal, who, *kv = line.split()
    f = dict(x.split("=", 1) for x in kv)
    for measure in ("steady", "cpu"):
        rows.setdefault((signal, measure), {}).setdefault(who, []).append(float(f[measure]))
names = {"tone": "steady 440 Hz tone (/mp3)", "changing": "changing signal (/changing)"}
spans = {"steady": f"from 10 s to {secs} s (steady state)", "cpu": f"from the start to {secs} s"}
table, singles = [], []
print()
for (signal, measure), by in rows.items():
    t, m = statistics.median(by["tembrola"]), statistics.median(by["mpv"])
    ratio = t / m
    met = "yes" if ratio <= 1.0 else "no"
    what = f"{names.get(signal, signal)}, {spans[measure]}"
    print(f"{what}: tembrola {t:.2f} s, mpv {m:.2f} s, ratio {ratio:.2f} (target at most 1.0: {met})")
    table.append(f"| CPU seconds, {what} | {t:.2f} | {m:.2f} | {ratio:.2f} | at most 1.0 | {met} |\n")
    singles.append(f"- {what}: tembrola "
                   + ", ".join(f"{x:.2f}" for x in by["tembrola"]) + "; mpv "
                   + ", ".join(f"{x:.2f}" for x in by["mpv"]) + "\n")
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
# Sections written by hand below the figures (profiles and their reading) stay.
kept = ""
if os.path.exists(dst):
    text = open(dst).read()
    at = text.find("\n## ")
    kept = text[at:] if at >= 0 else ""
with open(dst, "w") as out:
    out.write("# Spectrum analyser: CPU of the whole player against mpv\n\n")
    out.write(f"- Date: {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC\n")
    out.write(f"- Machine: {cpu}, {os.cpu_count()} cores, Linux {platform.release()}\n")
    out.write(f"- Command: `bench/spectrum_cpu.sh BUILD_DIR` ({runs} interleaved runs of {secs} s each per stream, medians)\n")
    out.write("- Streams: local Icecast, MP3 128 kbit/s, 44.1 kHz stereo: the fixture's steady 440 Hz tone, and a "
              "changing signal (two swept tones, one pulsing) whose bars move every frame; PulseAudio null sink, Xvfb\n")
    out.write("- tembrola: the real binary, portable copy, station button 0 started at launch, window shown, "
              "spectrum analyser drawing every 17 ms\n")
    out.write("- mpv: `mpv --no-video --no-config --no-terminal --ao=pulse URL`, the same stream\n")
    out.write("- CPU: user + system seconds of all threads from /proc/PID/stat, from the 10th second to the end of the "
              "period (steady state, each player's start-up left out: the figure the target is judged by) and from the "
              "start of the process\n\n")
    out.write("| measure | tembrola | mpv --no-video | ratio | target | met |\n|---|---|---|---|---|---|\n")
    out.writelines(table)
    out.write("\nSingle runs:\n\n")
    out.writelines(singles)
    out.write(kept)
PY
