#!/usr/bin/env bash
# Runs every test: installs what is missing, checks every #include against the
# layer table, builds the release tree and runs
# its unit, host, format, window and torture tests, then the sanitizer trees:
# ASan+UBSan with everything the release tree runs (the plug-in formats loaded
# into hosts built the same way) plus the fuzz corpora, and TSan with the unit
# tests (the concurrency stress among them). Benchmarks are not tests: see
# README.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
start=$(date +%s)

echo "== includes against the layer table"
scripts/check_includes.sh

echo "== release build"
scripts/build.sh release
echo "== release tests (unit, host, formats, window, torture)"
scripts/with_display.sh ctest --test-dir build/release --output-on-failure -j "$(nproc)" --timeout 600

echo "== ASan+UBSan build"
scripts/build.sh asan
echo "== ASan+UBSan tests (unit, host, formats, window, torture)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks of the framework's bundled libraries only; see the file for each reason.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan_suppressions.txt"
scripts/with_display.sh ctest --test-dir build/asan --output-on-failure -j "$(nproc)" --timeout 900 -LE fuzz

# Framework assertions and leaks reported on the console fail the run too
# (see the script for the few let through, each with its reason).
scripts/check_framework_reports.sh build/asan/Testing/Temporary/LastTest.log

echo "== fuzz corpora and bounded fuzzing (ASan+UBSan)"
ctest --test-dir build/asan --output-on-failure -j "$(nproc)" --timeout 900 -L fuzz
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

echo "== TSan build"
scripts/build.sh tsan
echo "== TSan tests"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  scripts/with_display.sh ctest --test-dir build/tsan --output-on-failure -j "$(nproc)" --timeout 900

echo "== all tests passed in $(( $(date +%s) - start )) s"
