#!/usr/bin/env bash
# Runs the parsers' fuzz targets of a fuzz build (make fuzz), one after the other, each for a
# time budget, and writes what they found and a summary table.
#
#   run-fuzz.sh BUILD SECONDS [TARGET...]     (no TARGET: every target of tests/fuzz)
#
# Per target: the growing corpus in BUILD/corpus/<target>/ (seeded from
# tests/fuzz/corpus/<target>/ and tests/fuzz/regressions/<target>/), the inputs that crashed,
# hung (over 10 s) or ran out of memory in BUILD/findings/<target>/ with the fuzzer's log;
# the table in BUILD/findings/summary.txt. Exits 1 when any target found something.
set -uo pipefail
build=${1:?build folder}
seconds=${2:?seconds per target}
shift 2
root=$(cd "$(dirname "$0")/../.." && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/tests/fuzz/*.cpp; do
    name=$(basename "$f" .cpp)
    [ "$name" = replay_main ] || targets+=("$name")
  done
fi

findings=$build/findings
mkdir -p "$findings"
summary=$findings/summary.txt
status=0
{
  echo "Fuzz run $(date -u '+%Y-%m-%d %H:%M UTC'), ${seconds} s per target"
  printf '%-16s %8s %12s %8s %8s  %s\n' target seconds executions coverage corpus result
} >"$summary"

for t in "${targets[@]}"; do
  exe=$build/tests/fuzz/fuzz_$t
  if [ ! -x "$exe" ]; then
    echo "run-fuzz: no fuzz target $t in $build" >&2
    status=1
    continue
  fi
  out=$findings/$t
  work=$build/corpus/$t
  rm -rf "$out"
  mkdir -p "$out" "$work"
  seeds=("$root/tests/fuzz/corpus/$t")
  [ -d "$root/tests/fuzz/regressions/$t" ] && seeds+=("$root/tests/fuzz/regressions/$t")
  echo "== $t: ${seconds} s"
  start=$(date +%s)
  # The fuzzer stops itself after the budget; the outer limit only catches a stuck run.
  timeout --kill-after=30 $((seconds + 300)) "$exe" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/" "$work" "${seeds[@]}" \
    >"$out/fuzz.log" 2>&1
  rc=$?
  took=$(($(date +%s) - start))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/fuzz.log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$out/fuzz.log" | tail -1 | cut -d' ' -f2)
  corpus=$(find "$work" -type f | wc -l)
  found=$(find "$out" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
    -o -name 'leak-*' \) | wc -l)
  result=ok
  if [ "$found" -gt 0 ] || [ "$rc" -ne 0 ]; then
    result="FOUND $found (exit $rc), see $out"
    status=1
  fi
  printf '%-16s %8s %12s %8s %8s  %s\n' "$t" "$took" "${execs:-?}" "${cov:-?}" "$corpus" \
    "$result" | tee -a "$summary"
done
echo
cat "$summary"
exit $status
