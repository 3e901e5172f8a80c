#!/usr/bin/env bash
# Hours of play: the whole player (the real `tembrola` binary) on the local test fixture,
# with a new title every 5 s and another station every minute, watched for growth.
#
#   bench/soak.sh HOURS [BUILD_DIR]      (HOURS may be a fraction: 0.1 is six minutes;
#                                         BUILD_DIR defaults to build)
#
# Every 10 s it samples the player's resident memory (VmRSS), its threads (/proc/PID/task),
# its open file descriptors (/proc/PID/fd) and the PulseAudio streams (sink inputs) of the
# fixture's sound server. The fixture's null-sink monitor is recorded all along
# (bench/soak_monitor.py): a silence that does not follow a station switch is a dropout.
# The stations are the fixture's tone mounts (MP3, AAC, Ogg Vorbis, Opus), so any silence
# is a fault, not a quiet passage.
#
# Writes bench/soak.tsv (the samples), bench/soak.png (their plot, gnuplot) and
# bench/soak_summary.txt: after the first 5 minutes, how much RSS grew (last sample minus
# the first one after 5 minutes, and the largest rise), the ranges of threads, descriptors
# and streams, and the dropouts heard apart from the switches (a switch may be silent for up
# to SWITCH_GAP seconds, default 8).
set -euo pipefail

hours=${1:?usage: bench/soak.sh HOURS [BUILD_DIR]}
build=${2:-build}
switch_gap=${SWITCH_GAP:-8}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "$build" && pwd)
binary="$build/src/tembrola"
[ -x "$binary" ] || { echo "soak: $binary not built (cmake --build $build --target tembrola)" >&2; exit 1; }
total=$(python3 -c "print(int(float('$hours') * 3600))")

# Tools of the run, installed when missing.
"$root/scripts/install-deps.sh" --only gnuplot-nox xdotool pulseaudio-utils

fx=$(mktemp -d /tmp/tembrola-soak-XXXXXX)
player_pid="" monitor_pid=""
cleanup() {
  [ -n "$monitor_pid" ] && kill "$monitor_pid" 2>/dev/null || true
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null || true
  sleep 1
  [ -n "$player_pid" ] && kill -KILL "$player_pid" 2>/dev/null || true
  "$root/tests/fixture/fixture.sh" stop "$fx" >/dev/null 2>&1 || true
  rm -rf "$fx"
}
trap cleanup EXIT
FIXTURE_LIFETIME=$((total + 600)) "$root/tests/fixture/fixture.sh" start "$fx" >/dev/null
# shellcheck disable=SC1091
source "$fx/env.sh"
sleep 2

# A portable copy with four stations; the restart marker starts the first one at once.
app="$fx/app"
mkdir -p "$app/StationsBtn" "$app/run"
chmod 700 "$app/run"
cp "$binary" "$app/tembrola"
mounts=(mp3 aac ogg opus)
for i in "${!mounts[@]}"; do
  printf 'Tone %s\r\nLocal %s\r\nhttp://127.0.0.1:%s/%s\r\n' "${mounts[$i]}" "${mounts[$i]}" \
    "$ICECAST_PORT" "${mounts[$i]}" > "$app/StationsBtn/$i.ini"
done
printf '0\r\n' > "$app/fixplay.tmp"

start=$(date +%s.%N)
python3 "$here/soak_monitor.py" tembrola_test "$start" "$fx/silences.txt" &
monitor_pid=$!
(cd "$app" && XDG_RUNTIME_DIR="$app/run" TEMBROLA_MODULE_DIR="$build/lib/tembrola" \
  exec ./tembrola >"$fx/player.log" 2>&1) &
player_pid=$!

window=""
for ((i = 0; i < 150; i++)); do
  window=$(xdotool search --all --onlyvisible --pid "$player_pid" --name '^Tembrola [0-9]' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "soak: the player showed no window" >&2; exit 1; }
sleep 2

click_station() { # the button's centre in the window's layout
  local i=$1
  xdotool mousemove --window "$window" $((7 + 6 + 51 * (i % 5) + 25)) $((2 + 15 + 21 * (i / 5) + 10)) click 1
}
set_title() { # set_title MOUNT TEXT
  curl -s -m 2 -o /dev/null -u "$ICECAST_ADMIN_USER:$ICECAST_ADMIN_PASSWORD" -G \
    --data-urlencode "mount=/$1" --data-urlencode "mode=updinfo" --data-urlencode "song=$2" \
    "http://127.0.0.1:${ICECAST_PORT}/admin/metadata" || true
}
elapsed() { python3 -c "import time; print(f'{time.time() - $start:.1f}')"; }

table="$here/soak.tsv"
switches="$fx/switches.txt"
: > "$switches"
printf 'seconds\trss_kb\tthreads\tfds\tstreams\n' > "$table"
station=0 tick=0
echo "soak: ${hours} h (${total} s), player pid $player_pid, samples in $table"
while :; do
  now=$(elapsed)
  [ "${now%.*}" -ge "$total" ] && break
  kill -0 "$player_pid" 2>/dev/null || { echo "soak: the player ended at ${now} s" >&2; exit 1; }
  if ((tick % 12 == 0 && tick > 0)); then  # every minute: the next station
    station=$(((station + 1) % ${#mounts[@]}))
    elapsed >> "$switches"  # before the click: its silence starts after this moment
    click_station "$station"
  fi
  set_title "${mounts[$station]}" "Soak - title $tick"
  if ((tick % 2 == 0)); then  # every 10 s: a sample
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$player_pid/status")
    threads=$(ls "/proc/$player_pid/task" | wc -l)
    fds=$(ls "/proc/$player_pid/fd" | wc -l)
    streams=$(pactl list short sink-inputs | wc -l)
    printf '%s\t%s\t%s\t%s\t%s\n' "$now" "$rss" "$threads" "$fds" "$streams" >> "$table"
  fi
  tick=$((tick + 1))
  # The next 5 s step from the start, whatever this one cost.
  sleep "$(python3 -c "import time; print(max(0.0, $start + $tick * 5 - time.time()))")"
done
kill "$monitor_pid" 2>/dev/null || true
wait "$monitor_pid" 2>/dev/null || true
monitor_pid=""

gnuplot <<PLOT
set terminal pngcairo size 1000,900
set output "$here/soak.png"
set datafile separator "\t"
set key off
set xlabel "minutes"
set multiplot layout 4,1 title "Tembrola soak: ${hours} h, a title every 5 s, a station switch every minute"
set ylabel "RSS (MB)"
plot "$table" using (\$1/60):(\$2/1024) skip 1 with lines
set offsets 0, 0, 2, 2  # a flat line stays off the frame
set ylabel "threads"
plot "$table" using (\$1/60):3 skip 1 with steps
set ylabel "descriptors"
plot "$table" using (\$1/60):4 skip 1 with steps
set ylabel "sound streams"
set yrange [0:3]
plot "$table" using (\$1/60):5 skip 1 with steps
unset multiplot
PLOT

python3 - "$table" "$switches" "$fx/silences.txt" "$switch_gap" > "$here/soak_summary.txt" <<'PY'
import statistics
import sys
table, switches_path, silences_path, gap = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
rows = [list(map(float, l.split("\t"))) for l in open(table).read().splitlines()[1:] if l]
switches = [float(l) for l in open(switches_path) if l.strip()]
silences = [tuple(map(float, l.split())) for l in open(silences_path) if l.strip()]
settled = [r for r in rows if r[0] >= 300] or rows
print(f"samples: {len(rows)} over {rows[-1][0] / 60:.1f} min; station switches: {len(switches)}")
base = settled[0][1]
print(f"RSS after 5 min: {base / 1024:.1f} MB; at the end: {settled[-1][1] / 1024:.1f} MB; "
      f"growth {(settled[-1][1] - base) / 1024:+.2f} MB; largest rise {(max(r[1] for r in settled) - base) / 1024:+.2f} MB")
# A sample taken just after a switch falls between two streams' buffers: the medians of
# minutes 5 to 15 and of the last 10 minutes are the steadier measure of growth.
early = [r[1] for r in settled if r[0] < 900] or [base]
late = [r[1] for r in rows if r[0] >= rows[-1][0] - 600]
print(f"RSS median over minutes 5 to 15: {statistics.median(early) / 1024:.2f} MB; over the last 10 minutes: "
      f"{statistics.median(late) / 1024:.2f} MB; growth {(statistics.median(late) - statistics.median(early)) / 1024:+.2f} MB")
for col, name in ((2, "threads"), (3, "descriptors"), (4, "sound streams")):
    vals = [int(r[col]) for r in settled]
    print(f"{name} after 5 min: {min(vals)}..{max(vals)} (at the end {vals[-1]})")
# The first seconds are the start-up's own buffering.
def explained(a, b):
    return b <= 10 or any(s - 0.5 <= a and b <= s + gap for s in switches)
dropouts = [(a, b) for a, b in silences if not explained(a, b)]
print(f"silences: {len(silences)}, of them dropouts apart from the switches: {len(dropouts)}")
for a, b in dropouts[:20]:
    print(f"  dropout from {a:.2f} s to {b:.2f} s")
PY
cat "$here/soak_summary.txt"
echo "soak: table $table, plot $here/soak.png, summary $here/soak_summary.txt"
