#!/usr/bin/env bash
# Runs the sanitizer tree's tests as a loaded musician's machine would: the
# whole ASan+UBSan suite (the window, host and torture tests among it) at
# least eight tests at a time whatever the number of cores, in a random order
# each round so that different tests meet, ten rounds in a row. Stops at the
# first failing round and prints its log; with --keep-going it runs every
# round, keeps each failing round's log and ends with a line per round. Not
# part of scripts/test.sh (it takes a while); run it after work that touches
# painting, threads or devices.
#   scripts/test_under_load.sh [--keep-going] [rounds, default 10] [jobs, default max(nproc, 8)]
set -euo pipefail
cd "$(dirname "$0")/.."

keep_going=false
if [ "${1:-}" = "--keep-going" ]; then
  keep_going=true
  shift
fi
rounds="${1:-10}"
jobs="${2:-$(nproc)}"
[ "$jobs" -ge 8 ] || jobs=8

scripts/setup.sh
scripts/build.sh asan >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan_suppressions.txt"
log_dir="$(mktemp -d)"

failed_rounds=()
summary=()
# Ends the round as failed: stops here, or notes it and goes on.
fail_round() {
  echo "round $round of $rounds $1; its log: $log" >&2
  summary+=("round $round: FAILED ($1) $log")
  failed_rounds+=("$round")
  $keep_going || exit 1
}

for round in $(seq 1 "$rounds"); do
  log="$log_dir/round-$round.log"
  start=$(date +%s)
  if ! scripts/with_display.sh ctest --test-dir build/asan -LE fuzz -j "$jobs" --schedule-random \
      --timeout 900 --output-on-failure >"$log" 2>&1; then
    grep -E "Failed|Timeout|\*\*\*" "$log" | tail -n 20 || true
    fail_round "failed"
    continue
  fi
  # The framework's reports of this round's tests (ctest writes them to LastTest.log).
  if ! scripts/check_framework_reports.sh build/asan/Testing/Temporary/LastTest.log; then
    cp build/asan/Testing/Temporary/LastTest.log "$log_dir/round-$round.LastTest.log"
    fail_round "framework assertion or leak reported (above)"
    continue
  fi
  echo "round $round of $rounds passed ($(grep -c ' Passed ' "$log") tests, $(( $(date +%s) - start )) s, -j $jobs)"
  summary+=("round $round: passed")
done
if [ "${#failed_rounds[@]}" -gt 0 ]; then
  printf '%s\n' "${summary[@]}"
  echo "${#failed_rounds[@]} of $rounds rounds failed (rounds ${failed_rounds[*]}); logs in $log_dir" >&2
  exit 1
fi
rm -rf "$log_dir"
echo "all $rounds rounds passed"
