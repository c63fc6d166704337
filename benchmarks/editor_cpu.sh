#!/usr/bin/env bash
# The CPU the open editor costs while a pattern plays: the hosting process's
# CPU time over a stretch of time with the window open under a private X server,
# minus the same stretch without the window, at scale 1 and at scale 2 (both
# layers over the Level lane on, a tone playing). The host is the real-window
# test program, which loads the built bundle as a DAW does.
#
# With a baseline bundle (another build's, for example the code before a change)
# the two are measured alternately, in the same host program and the same session,
# for the given number of rounds, so that the machine's load falls on both alike.
#   benchmarks/editor_cpu.sh [seconds, default 20] [baseline VST3 bundle] [rounds, default 2]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
baseline="${2:-}"
rounds="${3:-2}"
scripts/build.sh release >/dev/null
host=build/release/tests/window/pulsane_window_tests
if [[ -z "$baseline" ]]; then
  for scale in 1 2; do
    scripts/with_display.sh "$host" --measure-cpu "$seconds" "$scale"
  done
  exit 0
fi
[[ -d "$baseline" ]] || { echo "no bundle at $baseline" >&2; exit 1; }
baseline="$(cd "$baseline" && pwd)"
for round in $(seq 1 "$rounds"); do
  for scale in 1 2; do
    printf 'round %s, this build: ' "$round"
    scripts/with_display.sh "$host" --measure-cpu "$seconds" "$scale"
    printf 'round %s, baseline:   ' "$round"
    scripts/with_display.sh "$host" --measure-cpu "$seconds" "$scale" "$baseline"
  done
done
