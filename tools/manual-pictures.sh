#!/usr/bin/env bash
# Takes the manual's pictures of the real player on the test fixture's X server and writes
# them, stripped and reduced to a small palette, into resources/manual/.
#   tests/fixture/fixture.sh start /tmp/fx && source /tmp/fx/env.sh
#   tools/manual-pictures.sh [BUILD_DIR]
#   tests/fixture/fixture.sh stop /tmp/fx
# Needs xdotool, xwininfo and ImageMagick (import, convert).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=$here/resources/manual
: "${DISPLAY:?source env.sh of the fixture first}" "${ICECAST_PORT:?source env.sh of the fixture first}"
for p in xdotool xwininfo import convert curl; do
  command -v "$p" >/dev/null || { echo "$p is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/tembrola-manual-pictures.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A portable copy of its own whose first button plays the fixture's MP3 mount.
cp "$build/src/tembrola" "$work/"
mkdir -p "$work/StationsBtn"
printf 'NRJ\r\nNRJ\r\nhttp://127.0.0.1:%s/mp3\r\n' "$ICECAST_PORT" >"$work/StationsBtn/0.ini"
(cd "$work" && exec ./tembrola >"$work/out.log" 2>&1) &
pid=$!
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tembrola ' | head -1)
read -r wx wy < <(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
at() { xdotool mousemove $((wx + $1)) $((wy + $2)); }
key() { xdotool windowfocus --sync "$win" key "$@"; sleep 1; }

# The visible top-level windows of the player (the main window and open menus), by id.
toplevels() {
  xwininfo -root -children | awk '/"tembrola": \("tembrola" "tembrola"\)/ {print $1}' |
    while read -r id; do
      xwininfo -id "$id" | grep -q 'Map State: IsViewable' && echo "$id"
    done
}
# Takes the given windows as they lie on the screen, on a white ground: PNG at $1.
shoot() {
  local file=$1 ids ; shift
  ids=("$@")
  local x0=100000 y0=100000 x1=0 y1=0 geo=()
  for id in "${ids[@]}"; do
    read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
    geo+=("$x $y $w $h")
    ((x < x0)) && x0=$x; ((y < y0)) && y0=$y
    ((x + w > x1)) && x1=$((x + w)); ((y + h > y1)) && y1=$((y + h))
  done
  import -window root "$work/root.png"
  local args=(-size $((x1 - x0))x$((y1 - y0)) xc:white)
  for g in "${geo[@]}"; do
    read -r x y w h <<<"$g"
    args+=('(' "$work/root.png" -crop "${w}x${h}+${x}+${y}" +repage ')'
      -geometry "+$((x - x0))+$((y - y0))" -composite)
  done
  convert "${args[@]}" -strip -colors 64 "PNG8:$out/$file"
}
menus() { toplevels | grep -v "^$win\$" || true; }

# Full view with a station playing and a title.
at 30 27; xdotool click 1
sleep 5
curl -sf -u "$ICECAST_ADMIN_USER:$ICECAST_ADMIN_PASSWORD" \
  "http://127.0.0.1:$ICECAST_PORT/admin/metadata?mount=/mp3&mode=updinfo&song=%D0%98%D1%81%D0%BF%D0%BE%D0%BB%D0%BD%D0%B8%D1%82%D0%B5%D0%BB%D1%8C%20-%20%D0%9F%D0%B5%D1%81%D0%BD%D1%8F" >/dev/null
sleep 8
xdotool mousemove 5 5
sleep 1
shoot window-full.png "$win"

# The main menu (right button on the status line) with its "О программе" submenu.
at 40 261; xdotool click 3
sleep 1.5
read -r mx my < <(xwininfo -id "$(menus | head -1)" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
xdotool mousemove $((mx + 80)) $((my + 236))
sleep 1.5
mapfile -t m < <(menus)
shoot menu-main.png "${m[@]}"
xdotool key Escape key Escape
sleep 1

# A station button's menu (right button on the second button), with the window behind it.
at 80 27; xdotool click 3
sleep 1.5
mapfile -t m < <(menus)
shoot menu-station.png "$win" "${m[@]}"
xdotool key Escape
sleep 1

# The compact view.
key ctrl+d
xdotool mousemove 5 5
sleep 1
shoot window-compact.png "$win"
key ctrl+d

ls -l "$out"/*.png
