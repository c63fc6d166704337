#!/usr/bin/env bash
# Makes the README's screenshots from the real windows at scale 1, captured
# under a private X server: the built bundle hosted as a DAW hosts it, playing
# a beat through a factory preset loaded with the pointer, and the Standalone
# application's window playing another one (on a test audio device); and the
# render tool's plot of its drum loop triggering a gate in the audio mode.
#   scripts/screenshot.sh [plug-in target, default docs/window.png]
#                         [Standalone target, default docs/standalone.png]
#                         [trigger plot target, default docs/drum-loop-trigger.png]
set -euo pipefail
cd "$(dirname "$0")/.."

target="${1:-docs/window.png}"
standalone="${2:-docs/standalone.png}"
plot="${3:-docs/drum-loop-trigger.png}"
scripts/build.sh release >/dev/null
scripts/with_display.sh build/release/tests/window/pulsane_window_tests --screenshot "$target"
scripts/with_display.sh build/release/tests/window/pulsane_standalone_window_tests --screenshot "$standalone"

# Two bars of the generated drum loop through the factory preset "Trance Gate 16",
# restarted by every kick.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
render=build/release/tools/render/pulsane-render
"$render" --make-drum-loop -o "$scratch/drum-loop.wav" --seconds 4 --quiet
"$render" "$scratch/drum-loop.wav" -o "$scratch/drum-loop-gated.wav" --preset "build/release/presets/Factory/Trance Gate 16.ml" \
  --trigger audio --plot "$plot" --force --quiet
