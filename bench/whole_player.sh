#!/usr/bin/env bash
# The whole player as a new user meets it, against Goodvibes (a GTK/GStreamer radio player)
# and mpv, on the fixture's /mp3 mount (MP3 128 kbit/s, Icecast's burst on connect), runs
# interleaved, and tembrola-play on the same stream for the engine's own floor. Writes the
# table (min / median / max per player) to bench/whole_player_results.md and the medians to
# the README's benchmark table (between its whole-player markers).
#
#   bench/whole_player.sh BUILD_DIR     (RUNS=N rounds, default 3; PLAY_SECONDS, default 30)
#
# Measures, per run (bench/probe.cpp watching the test sink's monitor):
#   first sound   process start to the first audible sample; tembrola starts a station at
#                 launch (a portable copy whose restart marker resumes station button 0, the
#                 window shown, the analyser drawing at its default 17 ms)
#   steady CPU    user + system CPU time of the process in the PLAY_SECONDS after its first
#                 sound (start-up excluded)
#   peak RSS      the process's peak resident set over the whole run
set -euo pipefail

build=${1:?usage: bench/whole_player.sh BUILD_DIR}
runs=${RUNS:-3}
play_seconds=${PLAY_SECONDS:-30}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "$build" && pwd)
player="$build/src/tembrola"
play_tool="$build/tools/tembrola-play"
for f in "$player" "$play_tool"; do
  [ -x "$f" ] || { echo "bench: $f not built (cmake --build $build)" >&2; exit 1; }
done

packages=(mpv goodvibes libpulse-dev g++)
"$root/scripts/install-deps.sh" --only "${packages[@]}"

probe="$build/bench-probe"
g++ -std=c++20 -O2 -Wall -Wextra "$here/probe.cpp" -o "$probe" -lpulse-simple -lpulse

fx=$(mktemp -d /tmp/tembrola-whole-bench-XXXXXX)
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

# run_one NAME: one measured run of one player, in a home of its own.
run_one() {
  local who=$1 home
  home=$(mktemp -d "$fx/$who-XXXXXX")
  mkdir -m 700 "$home/run"
  local -a env=(env HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config"
                XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache")
  local line
  case $who in
    tembrola)
      # A portable copy: its data live beside it. Station button 0 is the stream, and the
      # restart marker starts it at launch with the window shown.
      cp "$player" "$home/tembrola"
      mkdir "$home/StationsBtn"
      printf 'Tone\r\nLocal MP3\r\n%s\r\n' "$url" > "$home/StationsBtn/0.ini"
      printf '0\r\n' > "$home/fixplay.tmp"
      line=$(cd "$home" && { "$probe" --play "$play_seconds" -- "${env[@]}" "$home/tembrola" || true; })
      ;;
    tembrola-play)
      line=$("$probe" --play "$play_seconds" -- "${env[@]}" "$play_tool" "$url" || true) ;;
    goodvibes)
      line=$("$probe" --play "$play_seconds" -- "${env[@]}" goodvibes "$url" || true) ;;
    mpv)
      line=$("$probe" --play "$play_seconds" -- "${env[@]}" mpv --no-video --no-config \
               --no-terminal --ao=pulse "$url" || true) ;;
  esac
  rm -rf "$home"
  echo "$who $line" | tee -a "$results"
}

players=(tembrola goodvibes mpv tembrola-play)
for ((r = 0; r < runs; r++)); do
  # Each round starts with another player, so none always meets a warmer machine.
  for ((k = 0; k < ${#players[@]}; k++)); do
    run_one "${players[$(((r + k) % ${#players[@]}))]}"
  done
done

python3 "$here/whole_player_report.py" "$results" "$here/whole_player_results.md" "$root/README.md" \
  "$runs" "$play_seconds"
