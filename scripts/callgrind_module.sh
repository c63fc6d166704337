#!/usr/bin/env bash
# Instructions per stereo frame that a host's call of the module's
# IAudioProcessor::process costs, counted by callgrind (exact and repeatable),
# for the plug-in and, in the same run, for the framework's plainest plug-in
# (the gain fixture of benchmarks/gain_fixture), with the ratio. Runs the
# ModuleCallgrind cases of the module benchmarks: a fixed number of 512-frame
# blocks at 48 kHz, the host's transport playing. The plug-in runs its AVX2
# loops where the processor has AVX2; PULSANE_PLAIN_LOOPS=1 in the environment
# measures the plain ones (what a processor without AVX2 runs).
#
# With a baseline bundle (another build's VST3 bundle, for example the code
# before a change), each case is counted for it too, in the same run, with this
# build's figure as a ratio to it. The trigger modes' cases are compared with
# this build's Sync mode on the default pattern (and with the baseline's default
# pattern, which a build without the modes plays for them).
#   scripts/callgrind_module.sh [build directory, default build/release] [baseline VST3 bundle]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/release}"
baseline="${2:-}"
bench="$build/benchmarks/module/pulsane_module_benchmarks"
[[ -x "$bench" ]] || { echo "build the benchmarks first: scripts/build.sh release" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
if [[ -n "$baseline" ]]; then
  [[ -d "$baseline" ]] || { echo "no bundle at $baseline" >&2; exit 1; }
  export PULSANE_BASELINE_VST3="$(cd "$baseline" && pwd)"
fi

blocks=2000 # kCallgrindBlocks in benchmarks/module/module_benchmark.cpp
frames=$((blocks * 512))
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

count() { # module case
  valgrind --tool=callgrind --callgrind-out-file="$out/cg.$1.$2" \
    --collect-atstart=no --toggle-collect='*processThroughModule(*' \
    "$bench" --benchmark_filter="^ModuleCallgrind/module:$1/case:$2/" >/dev/null 2>"$out/log.$1.$2" \
    || { cat "$out/log.$1.$2" >&2; exit 1; }
  awk '/^summary:/ {print $2}' "$out/cg.$1.$2"
}
perFrame() { echo "$1 / $frames" | bc -l; }

gain="$(count 0 0)"
gainPerFrame="$(perFrame "$gain")"
if [[ -z "$baseline" ]]; then
  printf '%-34s %14s %10s %8s\n' "case" "instructions" "per frame" "x gain"
else
  printf '%-34s %14s %10s %8s %12s %8s\n' "case" "instructions" "per frame" "x gain" "baseline/fr" "x base"
fi
printf '%-34s %14s %10.2f %8.2f\n' "gain fixture" "$gain" "$gainPerFrame" 1
sync=""
for entry in "0:default pattern (Sync)" "1:busy, shape -100" "2:busy, shape +100" "3:worst (jump every block, 16/1)" \
  "4:MIDI mode, no notes" "5:Audio mode"; do
  id="${entry%%:*}"
  total="$(count 1 "$id")"
  mine="$(perFrame "$total")"
  [[ "$id" == 0 ]] && sync="$mine"
  line="$(printf '%-34s %14s %10.2f %8.2f' "${entry#*:}" "$total" "$mine" "$(echo "$mine / $gainPerFrame" | bc -l)")"
  if [[ -n "$baseline" ]]; then
    theirs="$(perFrame "$(count 2 "$id")")"
    line+="$(printf ' %12.2f %8.4f' "$theirs" "$(echo "$mine / $theirs" | bc -l)")"
  fi
  echo "$line"
  if ((id >= 4)); then
    printf '%-34s %+14.2f per frame (x %.4f)\n' "  beside this build's Sync" "$(echo "$mine - $sync" | bc -l)" \
      "$(echo "$mine / $sync" | bc -l)"
  fi
done
