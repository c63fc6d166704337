#!/usr/bin/env bash
# The first command to run: sets up, builds (Release), installs Pulsane v3 for
# this user, shows what a host sees of the installed VST3 bundle, and renders
# a short generated test signal through a factory preset, writing the result
# and its plot.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install.sh
bundle="$HOME/.vst3/Pulsane v3.vst3"
render="$HOME/.local/bin/pulsane-render"
factory="$HOME/.local/share/Morlane/Pulsane v3/Presets/Factory"

echo
echo "== What a VST3 host sees of $bundle ($(du -sh "$bundle" | cut -f1))"
build/release/tests/host/pulsane_host_tests "$bundle"

# A factory preset that shows off the sequencer: the trance gate, another gate,
# else any preset but the neutral default.
preset=""
if [ -d "$factory" ]; then
  preset="$(find "$factory" -maxdepth 1 -name 'Trance Gate*.ml' | sort | head -n1)"
  [ -n "$preset" ] || preset="$(find "$factory" -maxdepth 1 -name '*.ml' -iname '*gate*' | sort | head -n1)"
  [ -n "$preset" ] || preset="$(find "$factory" -maxdepth 1 -name '*.ml' ! -name 'Default.ml' | sort | head -n1)"
  [ -n "$preset" ] || preset="$(find "$factory" -maxdepth 1 -name 'Default.ml' | head -n1)"
fi

demo="$PWD/build/demo"
mkdir -p "$demo"
echo
if [ -n "$preset" ]; then
  through="the factory preset \"$(basename "$preset" .ml)\""
else
  through="the default settings (no factory presets installed)"
fi
echo "== Rendering the built-in test signal (8 s, 120 BPM) through $through"
# --force: the demo's own files from an earlier run are replaced.
"$render" --make-test-signal -o "$demo/test-signal.wav" --quiet --force
args=("$demo/test-signal.wav" -o "$demo/test-signal-pulsane.wav" --plot "$demo/test-signal-pulsane.png" --bpm 120
      --force)
[ -n "$preset" ] && args+=(--preset "$preset")
echo "Input:  $demo/test-signal.wav"
"$render" "${args[@]}"
echo
echo "Listen to the two WAV files and open the PNG to see the envelope at work."
echo "Try your own audio: $render --help"
