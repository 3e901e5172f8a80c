#!/usr/bin/env bash
# The programs of the Debian package, unpacked with dpkg-deb as a user would get them: the
# command-line player plays the Ogg mount with the package's own FFmpeg module (no hint where
# it lies), and the player starts with no data of the user's, shows its window with the class
# the launcher names, and ends normally on SIGTERM.
#   package_start_test.sh BUILD_DIR
set -uo pipefail
if [ -z "${ICECAST_PORT:-}" ] || [ -z "${DISPLAY:-}" ]; then
  echo "skipped: the end-to-end fixture is not running"
  exit 77
fi
build=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR
source "$here/package.sh"
for p in cpack dpkg-deb xdotool xprop; do
  command -v "$p" >/dev/null || { echo "FAIL: $p is missing (scripts/install-deps.sh --test)" >&2; exit 1; }
done
work=$(mktemp -d /tmp/tembrola-package-e2e.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
# wait_for SECONDS COMMAND...: polls every 0.1 s.
wait_for() {
  local limit=$(($1 * 10))
  shift
  for _ in $(seq 1 "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

deb=$(package_for_tests "$build") || exit 1
dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb -x failed" >&2; exit 1; }
bin=$work/root/usr/bin

# The command-line player, run from elsewhere, finds the module only in the package's tree.
(cd / && exec env -u TEMBROLA_MODULE_DIR TEMBROLA_DEBUG=1 "$bin/tembrola-play" \
  "http://127.0.0.1:$ICECAST_PORT/ogg" >"$work/play.log" 2>&1) &
play=$!
pids+=("$play")
if wait_for 20 grep -qx playing "$work/play.log"; then
  grep -qF "decoder module: $bin/../lib/tembrola/libtembrola-ffmpeg.so" "$work/play.log" ||
    fail "the module was not the package's one"
else
  fail "tembrola-play did not play the Ogg mount"
fi
kill -INT "$play"
wait "$play"
rc=$?
[ $rc -eq 0 ] || fail "tembrola-play ended with $rc on SIGINT"
[ $status -eq 0 ] || cat "$work/play.log" >&2

# The player, for a user with an empty home.
mkdir -m 700 "$work/home"
(cd / && exec env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$work/home" "$bin/tembrola" \
  >"$work/player.log" 2>&1) &
player=$!
pids+=("$player")
win=
find_window() {
  win=$(xdotool search --onlyvisible --name '^Tembrola [0-9]' 2>/dev/null | head -1)
  [ -n "$win" ]
}
if wait_for 15 find_window; then
  wmclass=$(sed -n 's/^StartupWMClass=//p' "$work/root/usr/share/applications/tembrola.desktop")
  xprop -id "$win" WM_CLASS | grep -qF "= \"$wmclass\", \"$wmclass\"" ||
    fail "window class $(xprop -id "$win" WM_CLASS), the launcher names '$wmclass'"
else
  fail "no window appeared"
fi
if ! kill -0 "$player" 2>/dev/null; then
  wait "$player"
  fail "the player ended by itself with $?"
elif kill -TERM "$player" && wait_for 10 bash -c "! kill -0 $player 2>/dev/null"; then
  wait "$player"
  rc=$?
  [ $rc -eq 0 ] || fail "the player ended with $rc on SIGTERM"
else
  fail "the player did not end on SIGTERM"
fi
[ $status -eq 0 ] || cat "$work/player.log" >&2

[ $status -eq 0 ] && echo "package start: ok"
exit $status
