#!/usr/bin/env bash
# Instructions per paint of the step canvas, counted by callgrind (exact and
# repeatable, unlike wall-clock time on a shared machine), at scale 1 and 2, for a
# busy pattern and a plain gate pattern: a full paint (the steps' ink copied from
# its picture), a play-step tick (the old and the new play column) and its share
# of a full paint, a full paint after one step changed (as while drawing) and one
# after every step changed (as after a preset load). Each figure is the
# difference between two runs of 108 and 216 paints divided by 108, so the rig's
# set-up and the fonts' first use drop out. Runs the CanvasCallgrind cases of the
# benchmark executable; the kinds an older build lacks are left out.
#   scripts/callgrind_canvas.sh [build directory, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/release}"
bench="$build/benchmarks/pulsane_benchmarks"
[[ -x "$bench" ]] || { echo "build the benchmarks first: scripts/build.sh release" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

short=108 # kLength * 4 in benchmarks/canvas_paint_benchmark.cpp
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$bench" --benchmark_list_tests=true >"$out/list"

count() {
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --collect-atstart=no \
    --toggle-collect='morlane::Morlane_Canvas::paint(*' \
    "$bench" --benchmark_filter="^CanvasCallgrind/kind:$1/scale10:$2/pattern:$3/iterations:$4\$" \
    >/dev/null 2>"$out/log" || { cat "$out/log" >&2; exit 1; }
  awk '/^summary:/ {print $2}' "$out/cg"
}

names=(full tick edit load)
printf '%-8s %-6s %-8s %14s %14s\n' "paint" "scale" "pattern" "instructions" "of a full"
for scale in 10 20; do
  for pattern in 0 1; do
    full=""
    for kind in 0 1 2 3; do
      grep -q "^CanvasCallgrind/kind:$kind/scale10:$scale/pattern:$pattern/" "$out/list" || continue
      a="$(count "$kind" "$scale" "$pattern" "$short")"
      b="$(count "$kind" "$scale" "$pattern" "$((2 * short))")"
      n=$(((b - a) / short))
      [[ $kind == 0 ]] && full=$n
      printf '%-8s %-6s %-8s %14d %14s\n' "${names[$kind]}" "$(echo "scale=1; $scale / 10" | bc)" \
        "$([[ $pattern == 0 ]] && echo busy || echo gate)" "$n" \
        "$([[ -n $full ]] && echo "scale=3; $n / $full" | bc || echo -)"
    done
  done
done
