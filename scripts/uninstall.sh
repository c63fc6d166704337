#!/usr/bin/env bash
# Removes what scripts/install.sh installed, exactly the files and folders its
# manifest lists, and nothing else: folders only when they are empty, and never
# the User preset folder or anything in it.
#
#   scripts/uninstall.sh                       the per-user install
#   scripts/uninstall.sh --system [--prefix /usr]
#   scripts/uninstall.sh --manifest FILE       an install listed elsewhere
set -euo pipefail

layout=user
prefix=""
manifest=""
while [ $# -gt 0 ]; do
  case "$1" in
    --system) layout=system ;;
    --prefix) prefix="${2:?--prefix needs a folder}"; shift ;;
    --manifest) manifest="${2:?--manifest needs a file}"; shift ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "uninstall: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done

if [ -z "$manifest" ]; then
  if [ "$layout" = user ]; then
    prefix="${prefix:-$HOME}"
    sub=".local/share/Morlane/Pulsane v3"
  else
    prefix="${prefix:-/usr}"
    sub="share/Morlane/Pulsane v3"
  fi
  if [ ! -d "$prefix" ]; then
    echo "uninstall: nothing to remove: $prefix does not exist" >&2
    exit 1
  fi
  prefix="$(cd "$prefix" && pwd -P)"
  manifest="$prefix/$sub/install-manifest.txt"
fi
if [ ! -f "$manifest" ]; then
  echo "uninstall: nothing to remove: no install manifest at $manifest" >&2
  exit 1
fi

# Every path must lie under the prefix the manifest was written for.
manifest_prefix="$(sed -n '1s/.*prefix \(.*\)); read by.*/\1/p' "$manifest")"
if [ -z "$manifest_prefix" ] || [ "${manifest_prefix:0:1}" != / ]; then
  echo "uninstall: $manifest is not an install manifest of Pulsane v3" >&2
  exit 1
fi

is_user_folder() {
  case "$1" in */.local/share/Morlane/Pulsane\ v3/Presets/User|*/.local/share/Morlane/Pulsane\ v3/Presets/User/*) return 0 ;; *) return 1 ;; esac
}
inside_prefix() {
  case "$1" in "$manifest_prefix"/*) ;; *) return 1 ;; esac
  case "$1" in */../*|*/..|*/./*) return 1 ;; esac
  return 0
}

files=0 folders=0 kept=()
dirs=()
while IFS=$'\t' read -r kind path; do
  case "$kind" in
    file|dir) ;;
    *) continue ;;
  esac
  if ! inside_prefix "$path" || is_user_folder "$path"; then
    echo "uninstall: skipping '$path' (not part of the install)" >&2
    continue
  fi
  if [ "$kind" = file ]; then
    if [ -f "$path" ] || [ -L "$path" ]; then
      rm -f -- "$path"
      files=$((files + 1))
    fi
  else
    dirs+=("$path")
  fi
done <"$manifest"

# Deepest folders first; a folder that still holds something stays.
while IFS= read -r dir; do
  [ -n "$dir" ] || continue
  if [ -d "$dir" ]; then
    if rmdir -- "$dir" 2>/dev/null; then
      folders=$((folders + 1))
    else
      kept+=("$dir")
    fi
  fi
done < <(printf '%s\n' "${dirs[@]+"${dirs[@]}"}" | awk '{ print gsub("/", "/"), $0 }' | sort -rn | cut -d' ' -f2-)

echo "Removed Pulsane v3: $files files, $folders folders."
if [ ${#kept[@]} -gt 0 ]; then
  echo "Kept ${#kept[@]} folders that hold files of yours (such as your User presets):"
  printf '  %s\n' "${kept[@]}"
fi
