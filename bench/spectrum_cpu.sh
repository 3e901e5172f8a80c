#!/usr/bin/env bash
# CPU time of playing Icecast's /mp3 mount (MP3 128 kbit/s) with the spectrum analyser
# drawing at 59 frames per second, against mpv playing the same stream without video, in
# the same run, alternating run by run.
#
#   bench/spectrum_cpu.sh BUILD_DIR      (a RelWithDebInfo build with tembrola_core built;
#                                         SECONDS=60 per player and run, RUNS=3)
#
# Until the program plays stations from the command line, the analyser side is
# bench/spectrum_harness.cpp: the engine playing the stream and the analyser on a
# 171 × 80 paint box in a shown window, exactly as the main window runs them.
set -euo pipefail

build=${1:?usage: bench/spectrum_cpu.sh BUILD_DIR}
seconds=${SECONDS_PER_RUN:-60}
runs=${RUNS:-3}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "$build" && pwd)
for lib in "$build/src/libtembrola_core.a" "$build/src/audio/libtembrola_audio.a"; do
  [ -f "$lib" ] || { echo "bench: $lib not built (cmake --build $build --target tembrola_core)" >&2; exit 1; }
done
command -v mpv >/dev/null || { echo "bench: mpv is missing (apt-get install mpv)" >&2; exit 1; }

harness="$build/bench-spectrum-harness"
# shellcheck disable=SC2046
g++ -std=c++20 -O2 -fPIC -Wall -Wextra -I"$root/src" -I"$build/generated" \
  "$here/spectrum_harness.cpp" -o "$harness" \
  "$build/src/libtembrola_core.a" "$build/src/audio/libtembrola_audio.a" \
  $(pkg-config --cflags --libs Qt6Widgets Qt6Svg libcurl libavformat libavcodec libavutil \
    libswresample libpulse libzip x11) -pthread

fx=$(mktemp -d /tmp/tembrola-spectrum-bench-XXXXXX)
cleanup() {
  "$root/tests/fixture/fixture.sh" stop "$fx" >/dev/null 2>&1 || true
  rm -rf "$fx"
}
trap cleanup EXIT
"$root/tests/fixture/fixture.sh" start "$fx" >/dev/null
# shellcheck disable=SC1091
source "$fx/env.sh"
sleep 2
url="http://127.0.0.1:${ICECAST_PORT}/mp3"

# measure NAME CMD...: runs CMD for $seconds, then ends it and prints its CPU seconds
# (user + system, from the kernel's accounting of the waited-for process).
measure() {
  local name=$1; shift
  python3 - "$seconds" "$name" "$@" <<'PY'
import os, signal, subprocess, sys, time
secs, name, cmd = float(sys.argv[1]), sys.argv[2], sys.argv[3:]
p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
# The harness ends itself after secs (a little slack for its last line); mpv is stopped.
deadline = time.monotonic() + secs + (3 if name == "analyser" else 0)
done = None
while done is None and time.monotonic() < deadline:
    pid, status, ru = os.wait4(p.pid, os.WNOHANG)
    done = ru if pid else None
    time.sleep(0.05)
if done is None:
    p.send_signal(signal.SIGTERM)
    _, status, done = os.wait4(p.pid, 0)
out = p.stdout.read().strip()
print(f"{name} cpu={done.ru_utime + done.ru_stime:.2f} {out}")
PY
}

results="$fx/results.txt"
: > "$results"
for ((r = 1; r <= runs; r++)); do
  measure analyser "$harness" "$url" "$seconds" 1 | tee -a "$results"
  measure mpv mpv --no-video --no-terminal --ao=pulse "$url" |
    tee -a "$results"
done

python3 - "$results" "$here/spectrum_results.md" "$runs" "$seconds" <<'PY'
import datetime, os, platform, statistics, sys
src, dst, runs, secs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
rows, fps = {}, []
for line in open(src):
    f = line.split()
    rows.setdefault(f[0], []).append(float(f[1].split("=")[1]))
    fps += [float(x.split("=")[1]) for x in f[2:] if x.startswith("fps=")]
a, m = statistics.median(rows["analyser"]), statistics.median(rows["mpv"])
ratio = a / m
print(f"median CPU seconds: analyser path {a:.2f}, mpv {m:.2f}, ratio {ratio:.2f}")
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
with open(dst, "w") as out:
    out.write("# Spectrum analyser: CPU against mpv\n\n")
    out.write(f"- Date: {datetime.datetime.utcnow():%Y-%m-%d %H:%M} UTC\n")
    out.write(f"- Machine: {cpu}, {os.cpu_count()} cores, Linux {platform.release()}\n")
    out.write(f"- Command: `bench/spectrum_cpu.sh BUILD_DIR` ({runs} interleaved runs of {secs} s, medians)\n")
    out.write("- Stream: local Icecast /mp3 (MP3 128 kbit/s)\n\n")
    out.write("| measure | analyser path | mpv --no-video | ratio | target | met |\n|---|---|---|---|---|---|\n")
    out.write(f"| CPU seconds over {secs} s | {a:.2f} (at {statistics.median(fps):.1f} frames/s) | {m:.2f} | {ratio:.2f} | at most 1.0 | {'yes' if ratio <= 1.0 else 'no'} |\n")
PY
