#!/usr/bin/env bash
# The Debian package built from this tree: every file the desktop and the programs need is in
# it, in its place and with safe modes, its control fields name the libraries the programs
# link, and the installed tree passes the desktop's validators.
#   package_contents_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR
source "$here/package.sh"
for p in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli; do
  command -v "$p" >/dev/null || { echo "FAIL: $p is missing (scripts/install-deps.sh --test)" >&2; exit 1; }
done
work=$(mktemp -d /tmp/tembrola-package-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

start=$SECONDS
deb=$(package_for_tests "$build" anew) || exit 1
echo "package built in $((SECONDS - start)) s: $(basename "$deb")"
[ "$(basename "$deb")" = "tembrola_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "unexpected file name $(basename "$deb")"

# Contents: "mode path" of each file that must be there.
dpkg-deb -c "$deb" | awk '{ print $1, $NF }' | sed 's| \./| /|' >"$work/contents"
expected=(
  "-rwxr-xr-x /usr/bin/tembrola"
  "-rwxr-xr-x /usr/bin/tembrola-play"
  "-rw-r--r-- /usr/lib/tembrola/libtembrola-ffmpeg.so"
  "drwxr-xr-x /usr/lib/tembrola/"
  "-rw-r--r-- /usr/share/applications/tembrola.desktop"
  "-rw-r--r-- /usr/share/metainfo/org.tembrola.Tembrola.metainfo.xml"
  "-rw-r--r-- /usr/share/icons/hicolor/scalable/apps/tembrola.svg"
  "-rw-r--r-- /usr/share/man/man1/tembrola.1.gz"
  "-rw-r--r-- /usr/share/man/man1/tembrola-play.1.gz"
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("-rw-r--r-- /usr/share/icons/hicolor/${size}x${size}/apps/tembrola.png")
done
# The user manual, every file of it, where the installed player looks for it.
manual_files=("$here"/../../resources/manual/*.html "$here"/../../resources/manual/*.png)
[ -f "${manual_files[0]}" ] || fail "no manual in resources/manual"
expected+=("drwxr-xr-x /usr/share/doc/tembrola/manual/")
for f in "${manual_files[@]}"; do
  expected+=("-rw-r--r-- /usr/share/doc/tembrola/manual/$(basename "$f")")
done
for e in "${expected[@]}"; do
  grep -qxF -- "$e" "$work/contents" || fail "not in the package: $e"
done
# Nothing that group or others may write to (the module would not be loaded from there), and
# nothing outside the program's own places.
while read -r mode path; do
  [[ $mode =~ ^[-d]rw[-x]r-[-x]r-[-x]$ ]] || fail "loose mode: $mode $path"
  case $path in
    /usr/ | /usr/lib/ | /usr/share/ | /usr/share/icons/ | /usr/share/man/ | /usr/share/doc/) ;;
    /usr/bin/* | /usr/lib/tembrola/* | /usr/share/applications/* | /usr/share/metainfo/*) ;;
    /usr/share/icons/hicolor/* | /usr/share/man/man1/* | /usr/share/doc/tembrola/*) ;;
    *) fail "unexpected in the package: $path" ;;
  esac
done <"$work/contents"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tembrola ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the program is $version"
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
echo "Depends: $depends"
# The libraries the programs and the module link, found by dpkg-shlibdeps, and the X11
# platform plugin that Qt loads at run time.
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libcurl4 libmpg123-0 libpulse0 \
  libavformat libavcodec libavutil libx11-6 libxcb1 libc6 qt6-qpa-plugins; do
  grep -qE "(^|, )${lib}[0-9]*( |,|$)" <<<"$depends" || fail "Depends lacks $lib"
done

# The installed tree: man pages are gzip files that render without warnings, the launcher
# and the AppStream description (with the launcher it names and the icon) validate together.
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
for page in tembrola tembrola-play; do
  f=$work/root/usr/share/man/man1/$page.1.gz
  gzip -t "$f" 2>/dev/null || { fail "$f is not gzip"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$f" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page(1): $warnings"
done
out=$(desktop-file-validate "$work/root/usr/share/applications/tembrola.desktop" 2>&1) ||
  fail "desktop-file-validate failed"
[ -z "$out" ] || fail "desktop-file-validate: $out"
appstreamcli validate-tree --no-net --no-color "$work/root" || fail "appstreamcli validate-tree failed"
icon=$(sed -n 's/^Icon=//p' "$work/root/usr/share/applications/tembrola.desktop")
exe=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$work/root/usr/share/applications/tembrola.desktop")
[ -f "$work/root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "no 48x48 icon named '$icon'"
[ -x "$work/root/usr/bin/$exe" ] || fail "the launcher starts '$exe', which the package lacks"
# The bitmaps are of the size their folder says.
for size in 16 48 256; do
  f=$work/root/usr/share/icons/hicolor/${size}x${size}/apps/tembrola.png
  got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$f")
  [ "$got" = "${size}x${size}" ] || fail "$f is $got"
done

[ $status -eq 0 ] && echo "package contents: ok"
exit $status
