#!/usr/bin/env bash
# Makes the README's screenshots from the real windows at scale 1, captured
# under a private X server: the built bundle hosted as a DAW hosts it, playing
# a beat through a factory preset loaded with the pointer, and the Standalone
# application's window playing another one (on a test audio device).
#   scripts/screenshot.sh [plug-in target, default docs/window.png]
#                         [Standalone target, default docs/standalone.png]
set -euo pipefail
cd "$(dirname "$0")/.."

target="${1:-docs/window.png}"
standalone="${2:-docs/standalone.png}"
scripts/build.sh release >/dev/null
scripts/with_display.sh build/release/tests/window/pulsane_window_tests --screenshot "$target"
scripts/with_display.sh build/release/tests/window/pulsane_standalone_window_tests --screenshot "$standalone"
