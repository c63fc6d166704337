#!/usr/bin/env bash
# Builds the release tree and installs Pulsane v3.
#
#   scripts/install.sh                      per user, into your home folder:
#       ~/.vst3/Pulsane v3.vst3, ~/.lv2/Pulsane v3.lv2,
#       ~/.local/bin/pulsane-v3 (Standalone, with its desktop entry and icon
#       under ~/.local/share), ~/.local/bin/pulsane-render,
#       the factory presets in ~/.local/share/Morlane/Pulsane v3/Presets/Factory
#   scripts/install.sh --system [--prefix /usr]
#       system-wide: <prefix>/lib/vst3, <prefix>/lib/lv2, <prefix>/bin
#       (run as root for /usr; packagers use cmake --install with DESTDIR)
#
# Options: --no-build installs what build/release already holds (or
# --build-dir DIR). What was installed is listed in a manifest, from which
# scripts/uninstall.sh removes exactly that.
set -euo pipefail
cd "$(dirname "$0")/.."

layout=user
prefix=""
build=yes
build_dir=build/release
while [ $# -gt 0 ]; do
  case "$1" in
    --system) layout=system ;;
    --prefix) prefix="${2:?--prefix needs a folder}"; shift ;;
    --no-build) build=no ;;
    --build-dir) build_dir="${2:?--build-dir needs a folder}"; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "install: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done

if [ "$layout" = user ]; then
  prefix="${prefix:-$HOME}"
else
  prefix="${prefix:-/usr}"
fi
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd -P)"
if [ "$layout" = user ]; then
  manifest_dir="$prefix/.local/share/Morlane/Pulsane v3"
else
  manifest_dir="$prefix/share/Morlane/Pulsane v3"
fi
manifest="$manifest_dir/install-manifest.txt"

if [ "$build" = yes ]; then
  scripts/setup.sh
  scripts/build.sh release
fi
if [ ! -f "$build_dir/cmake_install.cmake" ]; then
  echo "install: no build tree at $build_dir (build it first, or drop --no-build)" >&2
  exit 1
fi

# The User preset folder belongs to the user: it is created when missing but
# never listed, so no uninstall removes it.
is_user_folder() {
  case "$1" in */.local/share/Morlane/Pulsane\ v3/Presets/User|*/.local/share/Morlane/Pulsane\ v3/Presets/User/*) return 0 ;; *) return 1 ;; esac
}

# A dry run into a staging folder tells which files and folders the install
# brings, and so which folders it creates.
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
PULSANE_INSTALL_LAYOUT="$layout" DESTDIR="$stage" cmake --install "$build_dir" --prefix "$prefix" >"$stage.log" 2>&1 \
  || { cat "$stage.log" >&2; rm -f "$stage.log"; exit 1; }
rm -f "$stage.log"

entries="$(mktemp)"
trap 'rm -rf "$stage" "$entries"' EXIT
# Folders recorded by an earlier install stay recorded: they exist now only
# because that install made them.
if [ -f "$manifest" ]; then
  grep $'^dir\t' "$manifest" >>"$entries" || true
fi
while IFS= read -r -d '' path; do
  target="${path#"$stage"}"
  is_user_folder "$target" && continue
  [ -e "$target" ] || printf 'dir\t%s\n' "$target" >>"$entries"
done < <(find "$stage$prefix" -mindepth 1 -type d -print0)
dir="$manifest_dir"
while [ "$dir" != "$prefix" ]; do
  [ -e "$dir" ] || printf 'dir\t%s\n' "$dir" >>"$entries"
  dir="$(dirname "$dir")"
done
while IFS= read -r -d '' path; do
  target="${path#"$stage"}"
  is_user_folder "$target" && continue
  printf 'file\t%s\n' "$target" >>"$entries"
done < <(find "$stage$prefix" \( -type f -o -type l \) -print0)

PULSANE_INSTALL_LAYOUT="$layout" cmake --install "$build_dir" --prefix "$prefix" >"$entries.log" 2>&1 \
  || { cat "$entries.log" >&2; rm -f "$entries.log"; exit 1; }
rm -f "$entries.log"

mkdir -p "$manifest_dir"
{
  echo "# Pulsane v3 install manifest ($layout layout, prefix $prefix); read by scripts/uninstall.sh"
  printf 'file\t%s\n' "$manifest"
  sort -u "$entries"
} >"$manifest"

if [ "$layout" = user ]; then
  mkdir -p "$prefix/.local/share/Morlane/Pulsane v3/Presets/User"
  vst3="$prefix/.vst3" lv2="$prefix/.lv2" bin="$prefix/.local/bin"
else
  vst3="$prefix/lib/vst3" lv2="$prefix/lib/lv2" bin="$prefix/bin"
fi
echo "Installed Pulsane v3 ($layout):"
echo "  VST3        $vst3/Pulsane v3.vst3"
echo "  LV2         $lv2/Pulsane v3.lv2"
echo "  Standalone  $bin/pulsane-v3"
echo "  Render tool $bin/pulsane-render"
if [ "$layout" = user ]; then
  echo "  Menu entry  $prefix/.local/share/applications/pulsane-v3.desktop"
else
  echo "  Menu entry  $prefix/share/applications/pulsane-v3.desktop"
fi
if [ "$layout" = user ]; then
  echo "  Presets     $prefix/.local/share/Morlane/Pulsane v3/Presets"
  case ":$PATH:" in *":$bin:"*) ;; *) echo "  (add $bin to your PATH to run pulsane-v3 and pulsane-render by name)" ;; esac
fi
echo "  Manifest    $manifest (scripts/uninstall.sh removes exactly these files)"
