#!/usr/bin/env bash
# Runs the sanitizer tree's tests as a loaded musician's machine would: the
# whole ASan+UBSan suite (the window, host and torture tests among it) at
# least eight tests at a time whatever the number of cores, in a random order
# each round so that different tests meet, ten rounds in a row. Stops at the
# first failing round and prints its log. Not part of scripts/test.sh (it
# takes a while); run it after work that touches painting, threads or devices.
#   scripts/test_under_load.sh [rounds, default 10] [jobs, default max(nproc, 8)]
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${1:-10}"
jobs="${2:-$(nproc)}"
[ "$jobs" -ge 8 ] || jobs=8

scripts/setup.sh
scripts/build.sh asan >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan_suppressions.txt"
log_dir="$(mktemp -d)"

for round in $(seq 1 "$rounds"); do
  log="$log_dir/round-$round.log"
  start=$(date +%s)
  if ! scripts/with_display.sh ctest --test-dir build/asan -LE fuzz -j "$jobs" --schedule-random \
      --timeout 900 --output-on-failure >"$log" 2>&1; then
    grep -E "Failed|Timeout|\*\*\*" "$log" | tail -n 20 || true
    echo "round $round of $rounds failed; its log: $log" >&2
    exit 1
  fi
  if ! scripts/check_framework_reports.sh build/asan/Testing/Temporary/LastTest.log; then
    echo "round $round of $rounds: framework assertion or leak reported (above); its log: $log" >&2
    exit 1
  fi
  echo "round $round of $rounds passed ($(grep -c ' Passed ' "$log") tests, $(( $(date +%s) - start )) s, -j $jobs)"
done
rm -rf "$log_dir"
echo "all $rounds rounds passed"
