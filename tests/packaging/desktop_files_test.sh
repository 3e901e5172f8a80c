#!/usr/bin/env bash
# The launcher and the AppStream description pass the desktop's own validators, and the
# description's newest release is the program's version.
#   desktop_files_test.sh SOURCE_DIR VERSION
set -uo pipefail
src=$1 version=$2
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
for p in desktop-file-validate appstreamcli; do
  command -v "$p" >/dev/null || { echo "FAIL: $p is missing (scripts/install-deps.sh --test)" >&2; exit 1; }
done

desktop=$src/resources/tembrola.desktop
metainfo=$src/resources/org.tembrola.Tembrola.metainfo.xml

# desktop-file-validate exits 0 on hints; any line it prints is a finding.
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$out" ] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net --no-color "$metainfo" || fail "appstreamcli validate failed"

release=$(python3 - "$metainfo" <<'PY'
import sys
import xml.etree.ElementTree as ET
releases = ET.parse(sys.argv[1]).getroot().find("releases")
print(releases[0].get("version") if releases is not None and len(releases) else "")
PY
)
[ "$release" = "$version" ] || fail "newest release in $metainfo is '$release', the program is $version"

[ $status -eq 0 ] && echo "desktop files: ok"
exit $status
