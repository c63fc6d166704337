#!/usr/bin/env bash
# Makes the README's screenshot from the real window at scale 1: the built
# bundle hosted as a DAW hosts it, a pattern drawn on the canvas with the
# pointer, the X window captured under a private X server.
#   scripts/screenshot.sh [target, default docs/window.png]
set -euo pipefail
cd "$(dirname "$0")/.."

target="${1:-docs/window.png}"
scripts/build.sh release >/dev/null
scripts/with_display.sh build/release/tests/window/pulsane_window_tests --screenshot "$target"
