#!/usr/bin/env bash
# Runs every test, each where it tells something (README, "What runs where"): unit, widget
# and packaging tests of the normal build, and the end-to-end tests labelled e2e_release inside
# the fixture (Xvfb, PulseAudio null sink, tray host, session bus, local Icecast, proxies);
# then the unit and widget tests under AddressSanitizer and UndefinedBehaviorSanitizer (leak
# checking on) and the end-to-end tests labelled e2e_asan in a fixture of their own; and the
# tests labelled threads under ThreadSanitizer, with the fixture's sound server alone.
#
#   run-tests.sh BUILD [ASAN_BUILD [TSAN_BUILD]]
#
# A run fails when a test fails, when a folder holds no tests, when a test is skipped and
# when the fixture does not start.
set -uo pipefail
build=${1:-build}
asan=${2:-}
tsan=${3:-}
root=$(cd "$(dirname "$0")/.." && pwd)
fixture_dir=
status=0

stop_fixture() {
  [ -n "$fixture_dir" ] || return 0
  "$root/tests/fixture/fixture.sh" stop "$fixture_dir" >/dev/null 2>&1
  rm -rf "$fixture_dir"
  fixture_dir=
}
trap stop_fixture EXIT

# run_ctest FOLDER ARGS...: ctest that also fails on an empty selection and on skipped tests.
# ctest reports a program that skipped a case as skipped even when another case failed, and
# shows no output for it, so the output of every skipped test is printed here.
run_ctest() {
  local folder=$1 junit rc
  shift
  junit=$(mktemp /tmp/tembrola-ctest.XXXXXX)
  ctest --test-dir "$folder" --no-tests=error --output-on-failure --output-junit "$junit" "$@"
  rc=$?
  if ! python3 - "$junit" <<'PY'; then
import sys
import xml.etree.ElementTree as ET
try:
    cases = ET.parse(sys.argv[1]).getroot().iter("testcase")
except (OSError, ET.ParseError):
    sys.exit(0)  # ctest wrote no report; its own status tells what went wrong
skipped = [c for c in cases if c.get("status") not in ("run", "fail")]
for c in skipped:
    out = (c.findtext("system-out") or "").rstrip().splitlines()
    print(f"---- {c.get('name')} did not run ({c.get('status')}); its output:")
    print("\n".join(out[-80:]) or "(none)")
sys.exit(1 if skipped else 0)
PY
    echo "run-tests: skipped tests count as failures" >&2
    rc=1
  fi
  rm -f "$junit"
  return "$rc"
}

# run_e2e FOLDER ARGS...: the tests run against a fixture of their own.
run_e2e() {
  local folder=$1
  shift
  fixture_dir=$(mktemp -d /tmp/tembrola-fixture.XXXXXX)
  if ! "$root/tests/fixture/fixture.sh" start "$fixture_dir"; then
    echo "run-tests: the end-to-end fixture did not start" >&2
    stop_fixture
    return 1
  fi
  (
    # shellcheck disable=SC1091
    source "$fixture_dir/env.sh"
    unset QT_QPA_PLATFORM
    run_ctest "$folder" "$@"
  )
  local rc=$?
  stop_fixture
  return $rc
}

# run_with_sound FOLDER ARGS...: the tests run offscreen with the fixture's sound server alone.
run_with_sound() {
  local folder=$1
  shift
  fixture_dir=$(mktemp -d /tmp/tembrola-fixture.XXXXXX)
  if ! "$root/tests/fixture/fixture.sh" start-sound "$fixture_dir"; then
    echo "run-tests: the fixture's sound server did not start" >&2
    stop_fixture
    return 1
  fi
  (
    # shellcheck disable=SC1091
    source "$fixture_dir/env.sh"
    run_ctest "$folder" "$@"
  )
  local rc=$?
  stop_fixture
  return $rc
}

# section NAME COMMAND...: runs one part, notes its time and a failure.
section() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@" || { status=1; echo "== FAILED: $name" >&2; }
  echo "== $name: $((SECONDS - start)) s"
}

export QT_QPA_PLATFORM=offscreen
section "unit, widget and packaging tests" run_ctest "$build" -L 'unit|widget|packaging' --timeout 300
# Without a sanitizer build the normal build runs every end-to-end test.
if [ -n "$asan" ]; then e2e_here=e2e_release; else e2e_here=e2e; fi
section "end-to-end tests" run_e2e "$build" -L "$e2e_here" --timeout 600

if [ -n "$asan" ]; then
  export ASAN_OPTIONS=detect_leaks=1
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  section "unit and widget tests under AddressSanitizer and UndefinedBehaviorSanitizer" \
    run_ctest "$asan" -L 'unit|widget' --timeout 600
  section "end-to-end tests under AddressSanitizer and UndefinedBehaviorSanitizer" \
    run_e2e "$asan" -L e2e_asan --timeout 900
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
fi

if [ -n "$tsan" ]; then
  # Races and lock-order problems inside Qt, GLib and libdbus alone are not reported (see
  # tests/tsan.supp); every access by our code still is.
  export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:ignore_noninstrumented_modules=1:second_deadlock_stack=1:history_size=4"
  section "threaded tests under ThreadSanitizer" \
    run_with_sound "$tsan" -L threads --timeout 900
  unset TSAN_OPTIONS
fi
exit $status
