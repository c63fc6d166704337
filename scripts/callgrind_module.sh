#!/usr/bin/env bash
# Instructions per stereo frame that a host's call of the module's
# IAudioProcessor::process costs, counted by callgrind (exact and repeatable),
# for the plug-in and, in the same run, for the framework's plainest plug-in
# (the gain fixture of benchmarks/gain_fixture), with the ratio. Runs the
# ModuleCallgrind cases of the module benchmarks: a fixed number of 512-frame
# blocks at 48 kHz, the host's transport playing. The plug-in runs its AVX2
# loops where the processor has AVX2; PULSANE_PLAIN_LOOPS=1 in the environment
# measures the plain ones (what a processor without AVX2 runs).
#   scripts/callgrind_module.sh [build directory, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/release}"
bench="$build/benchmarks/module/pulsane_module_benchmarks"
[[ -x "$bench" ]] || { echo "build the benchmarks first: scripts/build.sh release" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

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

gain="$(count 0 0)"
gainPerFrame="$(echo "$gain / $frames" | bc -l)"
printf '%-34s %14s %10s %8s\n' "case" "instructions" "per frame" "x gain"
printf '%-34s %14s %10.1f %8.2f\n' "gain fixture" "$gain" "$gainPerFrame" 1
for entry in "0:default pattern" "1:busy, shape -100" "2:busy, shape +100" "3:worst (jump every block, 16/1)"; do
  id="${entry%%:*}"
  total="$(count 1 "$id")"
  perFrame="$(echo "$total / $frames" | bc -l)"
  printf '%-34s %14s %10.1f %8.2f\n' "${entry#*:}" "$total" "$perFrame" "$(echo "$perFrame / $gainPerFrame" | bc -l)"
done
