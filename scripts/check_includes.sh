#!/usr/bin/env bash
# Checks every #include line of the product, its tests, tools and benchmarks
# against the include table below, and prints each line that breaks it.
# Exit status 1 when any does. The build holds the layers too (each layer's
# library sees only its own headers and those below it); this check also
# covers what the build cannot see, such as a state source including a window
# module of the framework that the parameter tree's headers happen to bring.
#   scripts/check_includes.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# The include table. A file is governed by the row of the longest folder that
# holds it. "ours" are the product and test folders its quoted includes may
# name ("engine" allows "engine/...", "support/state" allows
# "support/state/..."); a quoted include without a folder names a file beside
# the includer and is always allowed. "framework" are the framework modules its
# <juce_.../...> includes may name, "vst3" the VST3 SDK's headers and "lv2" the
# LV2 headers; * allows any of them. The tests' shared helpers sit in
# tests/support/<layer>/, each folder on the lowest layer its helpers need, so a
# test may include the helpers of its own layer and those below it.
#
# folder               ours                                                         framework
table=$(cat <<'EOF'
engine                 engine                                                       juce_core juce_audio_basics
state                  engine state                                                 juce_core juce_audio_basics juce_events juce_data_structures juce_audio_processors
ui                     engine state ui                                              juce_core juce_audio_basics juce_events juce_data_structures juce_audio_processors juce_graphics juce_gui_basics juce_gui_extra
plugin/shell           engine state ui plugin/shell                                 *
plugin/vst3            engine state ui plugin/shell plugin/vst3                     * vst3
plugin/lv2             engine state ui plugin/shell plugin/lv2                      * lv2
standalone             engine state ui plugin/shell standalone                      *
resources                                                                           *
tools/preset_writer    engine state plugin/shell                                    *
tools/gallery          engine state ui plugin/shell support/ui                      *
tools/render           engine state ui plugin/shell                                 *
benchmarks             engine state ui plugin/shell standalone                      *
benchmarks/module      support/host                                                 * vst3
benchmarks/gain_fixture                                                             *
tests/support/engine   engine support/engine                                        juce_core juce_audio_basics
tests/support/state    engine state support/engine support/state                    juce_core juce_audio_basics juce_events juce_data_structures juce_audio_processors
tests/support/ui       support/ui                                                   juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
tests/support/plugin   support/plugin                                               *
tests/support/host     support/host                                                 * vst3
tests/support/process  support/process                                              juce_core
tests/engine           engine support/engine                                        juce_core juce_audio_basics
tests/state            engine state support/engine support/state                    juce_core juce_audio_basics juce_events juce_data_structures juce_audio_processors
tests/ui               engine state ui support/engine support/state support/ui      juce_core juce_audio_basics juce_events juce_data_structures juce_audio_processors juce_graphics juce_gui_basics juce_gui_extra
tests/plugin           engine state ui plugin/shell support/engine support/state support/ui *
tests/standalone       engine state ui plugin/shell standalone support/engine support/state support/ui support/plugin *
tests/formats          engine state ui plugin/shell support/engine support/host support/plugin support/process * lv2
tests/fuzz             engine state ui plugin/shell support/state                   *
tests/host             support/host                                                 * vst3
tests/torture          support/engine support/host window                           * vst3
tests/window           engine state ui plugin/shell standalone support/host support/plugin support/process window * vst3
tests                                                                               *
EOF
)

failures=0
while IFS= read -r -d '' file; do
  # The row with the longest folder that holds this file.
  row=$(awk -v f="$file" '
    { folder = $1; if (index(f, folder "/") == 1 && length(folder) > best) { best = length(folder); line = $0 } }
    END { print line }' <<<"$table")
  [ -n "$row" ] || continue
  ours=" $(awk '{ for (i = 2; i <= NF; ++i) if ($i !~ /^(juce_|\*|vst3|lv2)/) printf "%s ", $i }' <<<"$row")"
  framework=" $(awk '{ for (i = 2; i <= NF; ++i) if ($i ~ /^(juce_|\*|vst3|lv2)/) printf "%s ", $i }' <<<"$row")"

  while IFS= read -r hit; do
    number=${hit%%:*}
    line=${hit#*:}
    target=""
    kind=""
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"/]+/[^\"]*)\" ]]; then
      target=${BASH_REMATCH[1]}
      kind="layer"
      for folder in $ours; do
        [[ $target == "$folder/"* ]] && kind=""
      done
    elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(juce_[a-z0-9_]+)/ ]]; then
      target=${BASH_REMATCH[1]}
      [[ $framework == *" * "* || $framework == *" $target "* ]] || kind="framework module"
    elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(pluginterfaces|public\.sdk|base)/ ]]; then
      target=vst3
      [[ $framework == *" vst3 "* ]] || kind="VST3 SDK"
    elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(lv2)/ ]]; then
      target=lv2
      [[ $framework == *" lv2 "* ]] || kind="LV2 header"
    fi
    if [ -n "$kind" ]; then
      echo "$file:$number: $kind '$target' is not in the include table's row for $(awk '{print $1}' <<<"$row")/: $line"
      failures=$((failures + 1))
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(git ls-files -z -- '*.h' '*.cpp' '*.hpp' '*.cc')

if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) against the table in scripts/check_includes.sh" >&2
  exit 1
fi
echo "includes: every #include follows the table"
