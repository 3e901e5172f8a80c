#!/usr/bin/env bash
# Runs every test: unit and widget tests of the normal build, the end-to-end tests inside
# the fixture (Xvfb, PulseAudio null sink, tray host, session bus, local Icecast), then the
# unit and widget tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -uo pipefail
build=${1:-build}
asan=${2:-}
root=$(cd "$(dirname "$0")/.." && pwd)
fixture_dir=$(mktemp -d /tmp/tembrola-fixture.XXXXXX)
status=0

cleanup() { "$root/tests/fixture/fixture.sh" stop "$fixture_dir" >/dev/null 2>&1; rm -rf "$fixture_dir"; }
trap cleanup EXIT

export QT_QPA_PLATFORM=offscreen
echo "== unit and widget tests"
ctest --test-dir "$build" -L 'unit|widget' --output-on-failure --timeout 300 || status=1

echo "== end-to-end tests"
if "$root/tests/fixture/fixture.sh" start "$fixture_dir"; then
  (
    # shellcheck disable=SC1091
    source "$fixture_dir/env.sh"
    unset QT_QPA_PLATFORM
    ctest --test-dir "$build" -L e2e --output-on-failure --timeout 600
  ) || status=1
else
  echo "the end-to-end fixture did not start" >&2
  status=1
fi
"$root/tests/fixture/fixture.sh" stop "$fixture_dir" >/dev/null 2>&1

if [ -n "$asan" ]; then
  echo "== unit and widget tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$asan" -L 'unit|widget' --output-on-failure --timeout 600 || status=1
fi
exit $status
