#!/usr/bin/env bash
# CPU time of the whole player (the real `tembrola` binary) playing Icecast's /mp3 mount
# (MP3 128 kbit/s) with its spectrum analyser drawing every 17 ms, against mpv playing the
# same stream without video, in the same run, alternating run by run. Writes the medians and
# their ratio to bench/spectrum_results.md.
#
#   bench/spectrum_cpu.sh BUILD_DIR      (a RelWithDebInfo build with the `tembrola` target;
#                                         SECONDS_PER_RUN=60 per player and run, RUNS=3)
#
# Each player run gets a fresh portable copy of the player in a temporary folder: station
# button 0 points at the fixture's /mp3 mount (StationsBtn/0.ini) and the restart marker
# fixplay.tmp makes it start that station at once, with its window shown; its own
# XDG_RUNTIME_DIR keeps its single-instance lock apart. Both players run under the fixture's
# Xvfb and PulseAudio (null sink). The CPU figure is user + system time of all the process's
# threads, read from /proc/PID/stat when SECONDS_PER_RUN have passed since its start, just
# before it is stopped with SIGTERM (bench/spectrum_measure.py). Before the figure counts, the
# run checks that the player plays (an uncorked PulseAudio sink input of its process) and that
# the analyser draws (its box holds bars: pixels off its background colour).
set -euo pipefail

build=${1:?usage: bench/spectrum_cpu.sh BUILD_DIR}
seconds=${SECONDS_PER_RUN:-60}
runs=${RUNS:-3}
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
sleep 2  # let the sources settle
url="http://127.0.0.1:${ICECAST_PORT}/mp3"

results="$fx/results.txt"
: > "$results"
for ((r = 1; r <= runs; r++)); do
  # Alternate which player goes first, so neither always meets a warmer machine.
  if ((r % 2)); then order=(tembrola mpv); else order=(mpv tembrola); fi
  for who in "${order[@]}"; do
    python3 "$here/spectrum_measure.py" "$who" "$seconds" "$url" "$player" "$fx" | tee -a "$results"
  done
done

python3 - "$results" "$here/spectrum_results.md" "$runs" "$seconds" <<'PY'
import datetime, os, platform, statistics, sys
src, dst, runs, secs = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
rows = {}
for line in open(src):
    f = dict(kv.split("=", 1) for kv in line.split()[1:])
    rows.setdefault(line.split()[0], []).append(float(f["cpu"]))
t, m = statistics.median(rows["tembrola"]), statistics.median(rows["mpv"])
ratio = t / m
runs_t = ", ".join(f"{x:.2f}" for x in rows["tembrola"])
runs_m = ", ".join(f"{x:.2f}" for x in rows["mpv"])
print()
print(f"{'player':<34}{'CPU s (median)':>16}   runs")
print(f"{'tembrola, analyser at 59 frames/s':<34}{t:>16.2f}   {runs_t}")
print(f"{'mpv --no-video --no-config':<34}{m:>16.2f}   {runs_m}")
print(f"ratio tembrola / mpv: {ratio:.2f} (target: at most 1.0, {'met' if ratio <= 1.0 else 'not met'})")
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
with open(dst, "w") as out:
    out.write("# Spectrum analyser: CPU of the whole player against mpv\n\n")
    out.write(f"- Date: {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC\n")
    out.write(f"- Machine: {cpu}, {os.cpu_count()} cores, Linux {platform.release()}\n")
    out.write(f"- Command: `bench/spectrum_cpu.sh BUILD_DIR` ({runs} interleaved runs of {secs} s each, medians)\n")
    out.write("- Stream: local Icecast /mp3 (MP3 128 kbit/s, 44.1 kHz stereo), PulseAudio null sink, Xvfb\n")
    out.write("- tembrola: the real binary, portable copy, station button 0 started at launch, window shown, "
              "spectrum analyser drawing every 17 ms\n")
    out.write("- mpv: `mpv --no-video --no-config --no-terminal --ao=pulse URL`\n")
    out.write("- CPU: user + system seconds of all threads from /proc/PID/stat, start of process to the end of the period\n\n")
    out.write("| measure | tembrola | mpv --no-video | ratio | target | met |\n|---|---|---|---|---|---|\n")
    out.write(f"| CPU seconds over {secs} s | {t:.2f} | {m:.2f} | {ratio:.2f} | at most 1.0 | {'yes' if ratio <= 1.0 else 'no'} |\n\n")
    out.write(f"Single runs: tembrola {runs_t}; mpv {runs_m}.\n")
PY
