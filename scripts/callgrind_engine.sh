#!/usr/bin/env bash
# Instructions per stereo frame inside the processor's processBlock, counted by callgrind
# (exact and repeatable, unlike wall-clock time). Runs the EngineCallgrind cases of the
# benchmark executable: a fixed number of 512-frame blocks at 48 kHz each, with the
# engine's AVX2 loops (what a processor with AVX2 runs) and with its plain ones.
# With --window, the same blocks while a window shows the audio behind the steps
# (the EngineCallgrindWatched cases: the audio thread measures its peaks).
# With --modes, the engine alone in each trigger mode on the default pattern, with no
# notes, on the tone and on a drum loop (the EngineModesCallgrind cases), counted inside
# the engine's process call, each beside the sync mode on the same input.
#   scripts/callgrind_engine.sh [build directory, default build/release] [--window | --modes]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/release}"
cases=EngineCallgrind
[[ "${2:-}" == "--window" ]] && cases=EngineCallgrindWatched
bench="$build/benchmarks/pulsane_benchmarks"
[[ -x "$bench" ]] || { echo "build the benchmarks first: scripts/build.sh release" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

blocks=2000 # kCallgrindBlocks in benchmarks/engine_benchmark.cpp
frames=$((blocks * 512))
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Instructions inside the function matching $1 for the benchmark $2.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --collect-atstart=no --toggle-collect="$1" \
    "$bench" --benchmark_filter="$2" >/dev/null 2>"$out/log" || { cat "$out/log" >&2; exit 1; }
  awk '/^summary:/ {print $2}' "$out/cg"
}

if [[ "${2:-}" == "--modes" ]]; then
  printf '%-22s %6s %14s %10s %16s\n' "mode, input" "loops" "instructions" "per frame" "over sync"
  for input in "0:tone" "1:drum loop"; do
    for avx2 in 1 0; do
      sync=0
      for mode in "0:sync" "1:MIDI" "2:audio"; do
        total="$(count 'morlane::EnvelopeEngine::process(*' \
          "^EngineModesCallgrind/mode:${mode%%:*}/input:${input%%:*}/avx2:$avx2/")"
        [[ ${mode%%:*} == 0 ]] && sync=$total
        printf '%-22s %6s %14s %10.2f %+7.2f (%+.1f %%)\n' "${mode#*:}, ${input#*:}" \
          "$([[ $avx2 == 1 ]] && echo avx2 || echo plain)" "$total" "$(echo "$total / $frames" | bc -l)" \
          "$(echo "($total - $sync) / $frames" | bc -l)" "$(echo "($total - $sync) * 100 / $sync" | bc -l)"
      done
    done
  done
  exit 0
fi

printf '%-32s %6s %14s %12s\n' "case" "loops" "instructions" "per frame"
for entry in "0:default pattern" "1:busy, shape -100" "2:busy, shape +100" "3:worst (jump every block, 16/1)"; do
  id="${entry%%:*}"
  name="${entry#*:}"
  for avx2 in 1 0; do
    valgrind --tool=callgrind --callgrind-out-file="$out/cg.$id.$avx2" \
      --collect-atstart=no --toggle-collect='MorlaneTemplateAudioProcessor::processBlock(*' \
      "$bench" --benchmark_filter="^$cases/case:$id/avx2:$avx2/" >/dev/null 2>"$out/log.$id" \
      || { cat "$out/log.$id" >&2; exit 1; }
    total="$(awk '/^summary:/ {print $2}' "$out/cg.$id.$avx2")"
    printf '%-32s %6s %14s %12.1f\n' "$name" "$([[ $avx2 == 1 ]] && echo avx2 || echo plain)" "$total" \
      "$(echo "$total / $frames" | bc -l)"
  done
done
