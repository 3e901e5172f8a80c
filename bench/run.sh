#!/usr/bin/env bash
# Benchmarks tembrola-play against mpv, mpg123, ffplay and GStreamer's gst-launch on the same
# streams, interleaved run by run, and writes the medians and ratios to bench/RESULTS.md.
#
#   bench/run.sh BUILD_DIR        (RUNS=N for the number of rounds, default 5)
#
# Scenarios:
#   burst    Icecast's /mp3 mount (MP3 128 kbit/s, 64 KB burst on connect), tembrola-play at
#            --preload 50; first audible sample, then 30 s of play for CPU time and peak RSS.
#   noburst  a source that sends in real time from the first byte (bench/live_source.py,
#            MP3 128 kbit/s), tembrola-play at --preload 10; first audible sample and the
#            silences in the following 30 s.
# "First audible sample" is the time from the start of the player process to the first
# non-silent sample on the test sink's monitor (bench/probe.cpp). Each round also measures
# when Icecast's burst reaches a bare socket client (bench/server_floor.py): no player can
# sound before the first byte of audio arrives.
set -euo pipefail

build=${1:?usage: bench/run.sh BUILD_DIR}
runs=${RUNS:-5}
play_seconds=${PLAY_SECONDS:-30}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "$build" && pwd)
player="$build/tools/tembrola-play"
[ -x "$player" ] || { echo "bench: $player not built" >&2; exit 1; }
if ! grep -q "^CMAKE_BUILD_TYPE:STRING=Release" "$build/CMakeCache.txt" 2>/dev/null; then
  echo "bench: warning: $build is not a Release build; configure one with -DCMAKE_BUILD_TYPE=Release" >&2
fi

# Comparison players, installed when missing.
packages=(mpv mpg123 ffmpeg gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
          gstreamer1.0-plugins-ugly gstreamer1.0-pulseaudio libpulse-dev g++)
"$root/scripts/install-deps.sh" --only "${packages[@]}"

probe="$build/bench-probe"
g++ -std=c++20 -O2 -Wall -Wextra "$here/probe.cpp" -o "$probe" -lpulse-simple -lpulse

fx=$(mktemp -d /tmp/tembrola-bench-XXXXXX)
live_pid=""
cleanup() {
  [ -n "$live_pid" ] && kill "$live_pid" 2>/dev/null || true
  "$root/tests/fixture/fixture.sh" stop "$fx" >/dev/null 2>&1 || true
  rm -rf "$fx"
}
trap cleanup EXIT
"$root/tests/fixture/fixture.sh" start "$fx" >/dev/null
# shellcheck disable=SC1091
source "$fx/env.sh"
sleep 2  # let the sources settle

results="$fx/results.tsv"
: > "$results"

player_cmd() { # player_cmd NAME URL PRELOAD -> the command line, one word per line
  case "$1" in
    tembrola) printf '%s\n' "$player" --preload "$3" "$2" ;;
    mpv) printf '%s\n' mpv --no-video --no-terminal --ao=pulse "$2" ;;
    mpg123) printf '%s\n' mpg123 -q -o pulse "$2" ;;
    ffplay) printf '%s\n' env SDL_AUDIODRIVER=pulseaudio ffplay -nodisp -loglevel quiet "$2" ;;
    gst) printf '%s\n' gst-launch-1.0 -q playbin "uri=$2" ;;
  esac
}

measure() { # measure SCENARIO NAME URL PRELOAD
  local -a cmd
  mapfile -t cmd < <(player_cmd "$2" "$3" "$4")
  local line
  line=$("$probe" --play "$play_seconds" -- "${cmd[@]}" || true)
  echo "$1 $2 $line" | tee -a "$results"
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

listening() { # listening PORT: a socket listens on 127.0.0.1:PORT (without connecting to it)
  python3 - "$1" <<'PYL'
import sys
port = "%04X" % int(sys.argv[1])
for line in open("/proc/net/tcp"):
    f = line.split()
    if len(f) > 3 and f[1].endswith(":" + port) and f[3] == "0A":
        sys.exit(0)
sys.exit(1)
PYL
}

start_live() { # a real-time MP3 source without burst, for one listener; sets live_url
  local port
  port=$(free_port)
  timeout $((play_seconds + 60)) python3 "$here/live_source.py" "$port" &
  live_pid=$!
  live_url="http://127.0.0.1:${port}/live.mp3"
  for _ in $(seq 100); do
    listening "$port" && break
    sleep 0.05
  done
}

stop_live() {
  kill "$live_pid" 2>/dev/null || true
  wait "$live_pid" 2>/dev/null || true
  live_pid=""
}

burst_url="http://127.0.0.1:${ICECAST_PORT}/mp3"
for ((r = 1; r <= runs; r++)); do
  echo "bench: round $r of $runs"
  # What the server allows: when its burst reaches a client that only reads.
  echo "burst server $(python3 "$here/server_floor.py" "$ICECAST_PORT" /mp3)" | tee -a "$results"
  for p in tembrola mpv mpg123 gst ffplay; do
    measure burst "$p" "$burst_url" 50
  done
  for p in tembrola mpv mpg123 gst; do
    start_live
    measure noburst "$p" "$live_url" 10
    stop_live
  done
done

python3 - "$results" "$here/RESULTS.md" "$runs" "$play_seconds" <<'PY'
import datetime, os, platform, statistics, subprocess, sys
src, dst, runs, secs = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
rows = {}
for line in open(src):
    parts = line.split()
    if len(parts) < 3:
        continue
    scen, name = parts[0], parts[1]
    vals = dict(p.split("=") for p in parts[2:] if "=" in p)
    rows.setdefault((scen, name), []).append({k: float(v) for k, v in vals.items()})
def med(scen, name, key, ok=lambda v: True):
    vs = [r[key] for r in rows.get((scen, name), []) if key in r and ok(r[key])]
    return statistics.median(vs) if vs else float("nan")
def fmt(v, unit=""):
    return "n/a" if v != v else f"{v:.0f}{unit}"
cpu = "unknown"
try:
    for l in open("/proc/cpuinfo"):
        if l.startswith("model name"):
            cpu = l.split(":", 1)[1].strip(); break
except OSError:
    pass
out = []
out.append("# Benchmark results\n")
out.append(f"- Date: {datetime.datetime.utcnow():%Y-%m-%d %H:%M} UTC")
out.append(f"- Machine: {platform.node() or 'unknown'}, {cpu}, {os.cpu_count()} cores, {platform.system()} {platform.release()}")
out.append(f"- Command: `bench/run.sh BUILD_DIR` (RUNS={runs}, {secs} s of play per run), medians of {runs} interleaved runs")
out.append("- Streams: local Icecast /mp3 (MP3 128 kbit/s, 64 KB burst), and a real-time MP3 128 kbit/s source without burst (bench/live_source.py)")
out.append("")
out.append("## Icecast with burst (tembrola-play --preload 50)\n")
out.append("| player | first audible sample (ms) | CPU over the run (ms) | peak RSS (MB) |")
out.append("|---|---|---|---|")
players = ["tembrola", "mpv", "mpg123", "gst", "ffplay"]  # "server" rows are not players
for p in players:
    if (("burst", p)) not in rows: continue
    out.append(f"| {p} | {fmt(med('burst',p,'first_ms',lambda v:v>=0))} | {fmt(med('burst',p,'cpu_ms'))} | {med('burst',p,'rss_kb')/1024:.1f} |")
out.append("")
pos = lambda v: v >= 0
sf, sh = med("burst", "server", "first_ms", pos), med("burst", "server", "half_ms", pos)
out.append(f"What the server allows: a bare socket client gets Icecast's first byte of audio {fmt(sf)} ms after "
           f"connecting and 40,000 bytes (the 50 % threshold) at {fmt(sh)} ms (medians; bench/server_floor.py). "
           f"Half of mpv's first sound is {fmt(med('burst','mpv','first_ms',pos) / 2)} ms.")
out.append("")
out.append("## Real-time source without burst (tembrola-play --preload 10)\n")
out.append(f"| player | first audible sample (ms) | longest silence in {secs} s (ms) | silences > 50 ms |")
out.append("|---|---|---|---|")
for p in players:
    if (("noburst", p)) not in rows: continue
    out.append(f"| {p} | {fmt(med('noburst',p,'first_ms',lambda v:v>=0))} | {fmt(med('noburst',p,'gap_ms'))} | {fmt(med('noburst',p,'gaps'))} |")
out.append("")
t = lambda s, k, ok=lambda v: True: med(s, "tembrola", k, ok)
def ratio(a, b):
    return "n/a" if (a != a or b != b or b == 0) else f"{a/b:.2f}"
pos = lambda v: v >= 0
out.append("## Against the targets\n")
out.append("| measure | tembrola / other | target | met |")
out.append("|---|---|---|---|")
def row(name, a, b, limit):
    r = ratio(a, b)
    met = "n/a" if r == "n/a" else ("yes" if a / b <= limit else "no")
    out.append(f"| {name} | {r} | ≤ {limit} | {met} |")
row("first sound, burst, vs mpv", t("burst","first_ms",pos), med("burst","mpv","first_ms",pos), 0.5)
row("first sound, burst, vs mpg123", t("burst","first_ms",pos), med("burst","mpg123","first_ms",pos), 0.999)
row("first sound, no burst, vs mpv", t("noburst","first_ms",pos), med("noburst","mpv","first_ms",pos), 1.0)
row("CPU, vs mpg123", t("burst","cpu_ms"), med("burst","mpg123","cpu_ms"), 1.0)
row("peak RSS, vs mpv", t("burst","rss_kb"), med("burst","mpv","rss_kb"), 0.35)
out.append("")
out.append(f"tembrola-play's longest silence without burst: {fmt(t('noburst','gap_ms'))} ms "
           f"(silences > 50 ms: {fmt(t('noburst','gaps'))}).")
out.append("\nRaw lines (scenario, player, probe output):\n")
out.append("```")
out.extend(l.rstrip() for l in open(src))
out.append("```")
open(dst, "w").write("\n".join(out) + "\n")
print("\n".join(out[:40]))
PY
