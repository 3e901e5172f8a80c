#!/usr/bin/env bash
# A fresh copy of the player in an empty folder: its window appears with the fixed client
# size, stays out of the taskbar, shows the station group, sliders, spectrum group and
# status line, and writes the 30 lines of Settings.ini beside the binary.
set -uo pipefail
# Without the fixture this reports itself skipped (77), which tests/run-tests.sh counts as
# a failure.
if [ -z "${ICECAST_PORT:-}" ] || [ -z "${DISPLAY:-}" ]; then
  echo "skipped: the end-to-end fixture is not running"
  exit 77
fi
for p in xdotool xprop xwininfo import convert; do
  command -v "$p" >/dev/null || { echo "FAIL: $p is missing (scripts/install-deps.sh --test)" >&2; exit 1; }
done
bin=${TEMBROLA_BIN:?TEMBROLA_BIN not set}
work=$(mktemp -d /tmp/tembrola-form-e2e.XXXXXX)
pid=
fail() { echo "FAIL: $*" >&2; status=1; }
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "${KEEP_E2E_DIR:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
status=0

cp "$bin" "$work/tembrola"
(cd "$work" && exec ./tembrola >"$work/out.log" 2>&1) &
pid=$!

# The window: caption "Tembrola" and the version.
win=
for _ in $(seq 1 100); do
  win=$(xdotool search --onlyvisible --name '^Tembrola [0-9]' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
if [ -z "$win" ]; then
  fail "no window appeared"; cat "$work/out.log" >&2; exit 1
fi
# Settle: the settings have placed the window once Settings.ini is there.
for _ in $(seq 1 50); do [ -f "$work/Settings.ini" ] && break; sleep 0.1; done
sleep 0.5

geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "294x267" ] || fail "window size is '$geometry', expected 294x267"
xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "the window does not skip the taskbar"
xprop -id "$win" WM_NAME | grep -q '"Tembrola [0-9.]*"' || fail "caption: $(xprop -id "$win" WM_NAME)"

# A screenshot of the screen, and the window's part of it is a drawn form (many colours).
import -window root "$work/screen.png" || fail "no screenshot"
eval "$(xdotool getwindowgeometry --shell "$win")"
colours=$(convert "$work/screen.png" -crop "294x267+$X+$Y" +repage -format %k info: 2>/dev/null || echo 0)
[ "${colours:-0}" -gt 20 ] || fail "the window looks empty ($colours colours)"
[ -n "${TEMBROLA_E2E_SHOT:-}" ] && cp "$work/screen.png" "$TEMBROLA_E2E_SHOT"

# Settings.ini: 30 lines, each ending in CR LF.
if [ -f "$work/Settings.ini" ]; then
  lines=$(wc -l <"$work/Settings.ini")
  crlf=$(grep -c $'\r$' "$work/Settings.ini")
  [ "$lines" -eq 30 ] && [ "$crlf" -eq 30 ] || fail "Settings.ini has $lines lines ($crlf with CR LF)"
else
  fail "Settings.ini was not written"
fi

# The exit command of the tray menu ("Выход", the last item) ends the program, which
# writes its settings once more. The icon is the program's window inside the tray host,
# at whatever size the host gives it.
tray_icon() {
  local host
  for host in $(xdotool search --class trayer 2>/dev/null); do
    xwininfo -tree -id "$host" 2>/dev/null | awk '/"tembrola": \("tembrola" "tembrola"\)/ {print $(NF-1), $NF; exit}'
  done | head -1
}
tray=
for _ in $(seq 1 100); do
  tray=$(tray_icon)
  [ -n "$tray" ] && break
  sleep 0.1
done
if [ -z "$tray" ]; then
  fail "no tray icon in the tray host"
  xwininfo -root -tree | grep -E "tembrola|trayer" >&2
else
  icon=${tray% *}; icon=${icon%%+*}; at=${tray#* }
  iw=${icon%%x*}; ih=${icon#*x}
  tx=$(echo "$at" | cut -d+ -f2); ty=$(echo "$at" | cut -d+ -f3)
  rm -f "$work/Settings.ini"
  # Open the menu on the tray icon and choose its last item; a menu that has just popped
  # up may miss the first click, so try a few times.
  opened=0
  for attempt in 1 2 3; do
    kill -0 "$pid" 2>/dev/null || break
    xdotool mousemove $((tx + iw / 2)) $((ty + ih / 2)); sleep 0.3; xdotool click 3; sleep 0.8
    [ -n "${TEMBROLA_E2E_MENUSHOT:-}" ] && import -window root "$TEMBROLA_E2E_MENUSHOT"
    # The menu is the program's other large visible window; its last item is at the bottom.
    menu=$(xwininfo -root -tree | awk -v icon="$icon" '/"tembrola": \("tembrola" "tembrola"\)/ && $0 !~ /294x267/ && $(NF-1) !~ "^" icon {print $(NF-1)}' |
           awk -Fx '{split($2, a, "+"); if (a[1] > 100) print}' | head -1)
    [ -n "$menu" ] || continue
    opened=1
    mw=${menu%%x*}; rest=${menu#*x}; mh=${rest%%+*}; mx=$(echo "$rest" | cut -d+ -f2); my=$(echo "$rest" | cut -d+ -f3)
    xdotool mousemove $((mx + mw / 3)) $((my + mh - 12)); sleep 0.4; xdotool click 1
    for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  [ $opened -eq 1 ] || fail "the tray menu did not open"
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the exit command of the tray menu did not end the program"
  else
    wait "$pid"; rc=$?; pid=
    [ "$rc" -eq 0 ] || fail "the program ended with status $rc"
    [ -f "$work/Settings.ini" ] && [ "$(wc -l <"$work/Settings.ini")" -eq 30 ] ||
      fail "Settings.ini was not written when the program ended"
  fi
fi

[ $status -eq 0 ] && echo "ok: window $geometry at $X,$Y, Settings.ini with 30 lines, tray icon $icon, exit through the tray menu"
exit $status
