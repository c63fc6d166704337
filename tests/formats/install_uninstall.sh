#!/usr/bin/env bash
# Installs the built tree into a throw-away home (per user) and a throw-away
# prefix (system-wide), runs what was installed, uninstalls, and checks that
# nothing is left but the User preset folder with the user's own preset.
#   install_uninstall.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1"
build_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

expect_files() {
  for f in "$@"; do [ -e "$f" ] || fail "not installed: $f"; done
}

# Per user.
home="$work/home"
mkdir -p "$home"
HOME="$home" "$source_dir/scripts/install.sh" --no-build --build-dir "$build_dir" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; fail "per-user install"; }
presets="$home/.local/share/Morlane/Pulsane v3/Presets"
expect_files "$home/.vst3/Pulsane v3.vst3/Contents/x86_64-linux/Pulsane v3.so" \
  "$home/.lv2/Pulsane v3.lv2/manifest.ttl" "$home/.lv2/Pulsane v3.lv2/plugin.ttl" "$home/.lv2/Pulsane v3.lv2/presets.ttl" \
  "$home/.lv2/Pulsane v3.lv2/libPulsane v3.so" \
  "$home/.local/bin/pulsane-v3" "$home/.local/bin/pulsane-render" "$presets/Factory/Default.ml" "$presets/User"
[ -x "$home/.local/bin/pulsane-render" ] || fail "pulsane-render is not executable"
[ -x "$home/.local/bin/pulsane-v3" ] || fail "the Standalone is not executable"

# In the desktop's application menus: a valid desktop entry that starts the
# installed program, and its icon in the sizes icon themes look for.
entry="$home/.local/share/applications/pulsane-v3.desktop"
expect_files "$entry" "$home/.local/share/icons/hicolor/scalable/apps/pulsane-v3.svg" \
  "$home/.local/share/icons/hicolor/48x48/apps/pulsane-v3.png" "$home/.local/share/icons/hicolor/256x256/apps/pulsane-v3.png" \
  "$home/.local/share/man/man1/pulsane-v3.1.gz" "$home/.local/share/man/man1/pulsane-render.1.gz"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
fi
grep -q -x "Exec=$home/.local/bin/pulsane-v3 %F" "$entry" || { cat "$entry"; fail "the desktop entry does not start the installed program"; }
grep -q -x "Icon=pulsane-v3" "$entry" || fail "the desktop entry names no icon"
grep -q '^Usage: pulsane-v3' <<<"$(HOME="$home" "$home/.local/bin/pulsane-v3" --help)" || fail "installed pulsane-v3 --help"

# The installed tool runs from where it was installed.
grep -q -- '--start-ppq' <<<"$(HOME="$home" "$home/.local/bin/pulsane-render" --help)" || fail "installed pulsane-render --help"

# Installing again over the first install changes nothing about uninstalling.
HOME="$home" "$source_dir/scripts/install.sh" --no-build --build-dir "$build_dir" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; fail "second per-user install"; }

# The user's own preset, and an unrelated file beside the installed bundles.
echo '<Morlane product="Pulsane v3"/>' >"$presets/User/My Groove.ml"
mkdir -p "$home/.vst3"
echo "not ours" >"$home/.vst3/other-plugin.txt"

HOME="$home" "$source_dir/scripts/uninstall.sh" >"$work/uninstall.log" 2>&1 \
  || { cat "$work/uninstall.log"; fail "per-user uninstall"; }
left="$(cd "$home" && find . -mindepth 1 | sort)"
wanted="$(printf '%s\n' ./.local ./.local/share ./.local/share/Morlane "./.local/share/Morlane/Pulsane v3" \
  "./.local/share/Morlane/Pulsane v3/Presets" "./.local/share/Morlane/Pulsane v3/Presets/User" \
  "./.local/share/Morlane/Pulsane v3/Presets/User/My Groove.ml" ./.vst3 ./.vst3/other-plugin.txt | sort)"
if [ "$left" != "$wanted" ]; then
  echo "left behind in the home folder:"; echo "$left"
  fail "per-user uninstall left the wrong files"
fi

# A second uninstall finds nothing to do and says so.
if HOME="$home" "$source_dir/scripts/uninstall.sh" >"$work/again.log" 2>&1; then
  fail "a second uninstall claimed success"
fi
grep -q "nothing to remove" "$work/again.log" || { cat "$work/again.log"; fail "second uninstall message"; }

# System-wide into a prefix.
prefix="$work/prefix"
HOME="$home" "$source_dir/scripts/install.sh" --no-build --build-dir "$build_dir" --system --prefix "$prefix" \
  >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "system install"; }
expect_files "$prefix/lib/vst3/Pulsane v3.vst3/Contents/x86_64-linux/Pulsane v3.so" \
  "$prefix/lib/lv2/Pulsane v3.lv2/manifest.ttl" "$prefix/bin/pulsane-v3" "$prefix/bin/pulsane-render" \
  "$prefix/share/Morlane/Pulsane v3/Presets/Factory/Default.ml" \
  "$prefix/share/applications/pulsane-v3.desktop" "$prefix/share/icons/hicolor/48x48/apps/pulsane-v3.png" \
  "$prefix/share/man/man1/pulsane-v3.1.gz" "$prefix/share/doc/pulsane-v3/copyright" \
  "$prefix/share/doc/pulsane-v3/changelog.gz"
grep -q -x "Exec=$prefix/bin/pulsane-v3 %F" "$prefix/share/applications/pulsane-v3.desktop" || fail "system desktop entry"
[ ! -e "$prefix/share/Morlane/Pulsane v3/Presets/User" ] || fail "a system install made a User preset folder"
[ ! -e "$home/.vst3/Pulsane v3.vst3" ] || fail "a system install wrote into the home folder"
[ ! -e "$home/.local/share/applications/pulsane-v3.desktop" ] || fail "a system install wrote a desktop entry into the home folder"

# A manifest that names a file outside its prefix is not followed.
manifest="$prefix/share/Morlane/Pulsane v3/install-manifest.txt"
echo "victim" >"$work/victim.txt"
printf 'file\t%s\n' "$work/victim.txt" >>"$manifest"
"$source_dir/scripts/uninstall.sh" --system --prefix "$prefix" >"$work/uninstall.log" 2>&1 \
  || { cat "$work/uninstall.log"; fail "system uninstall"; }
[ -f "$work/victim.txt" ] || fail "uninstall removed a file outside its prefix"
left="$(cd "$prefix" && find . -mindepth 1)"
[ -z "$left" ] || { echo "$left"; fail "system uninstall left files in the prefix"; }
echo "install and uninstall leave only the User folder"
