#!/usr/bin/env bash
# The CPU the open editor costs while a pattern plays: the hosting process's
# CPU time over a stretch of time with the window open under a private X server,
# minus the same stretch without the window, at scale 1 and at scale 2. The host
# is the real-window test program, which loads the built bundle as a DAW does.
#   benchmarks/editor_cpu.sh [seconds, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
scripts/build.sh release >/dev/null
for scale in 1 2; do
  scripts/with_display.sh build/release/tests/window/pulsane_window_tests --measure-cpu "$seconds" "$scale"
done
