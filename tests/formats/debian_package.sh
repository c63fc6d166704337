#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it as a user and a
# distribution would: lintian finds no error, no warning and no hardening tag
# (Debian's hardening flags are in every optimised build), it holds exactly
# the files of the system install, and what it unpacks (dpkg-deb -x into a
# throw-away root) works: the VST3 bundle passes the host tests, the LV2 and
# VST3 bundles render what the built ones render, and the programs run.
#   debian_package.sh SOURCE_DIR BUILD_DIR HOST_TESTS PLUGIN_RUNNER LV2_URI
set -euo pipefail
source_dir="$1"
build_dir="$2"
host_tests="$3"
runner="$4"
lv2_uri="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The package, named as Debian names it.
"$source_dir/scripts/package.sh" --no-build --build-dir "$build_dir" --output "$work/out" >"$work/package.log" 2>&1 \
  || { cat "$work/package.log"; fail "scripts/package.sh"; }
deb="$work/out/pulsane-v3_3.0.1_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out"; fail "no $(basename "$deb")"; }
echo "built $(basename "$deb") ($(du -h "$deb" | cut -f1))"

# lintian: no error, no warning (the informational tags it may add are listed in the README).
lintian --fail-on none "$deb" 2>&1 | grep -v 'running with root privileges' >"$work/lintian.txt" || true
cat "$work/lintian.txt"
if grep -E '^(E|W):' "$work/lintian.txt"; then
  fail "lintian reports errors or warnings"
fi
echo "lintian: no error, no warning"
# Built with Debian's hardening flags: none of lintian's hardening tags, at any level.
lintian --info --tags hardening-no-relro,hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-pie \
  "$deb" 2>&1 | grep -v 'running with root privileges' >"$work/hardening.txt" || true
if grep -q 'hardening-' "$work/hardening.txt"; then
  cat "$work/hardening.txt"
  fail "the binaries are not built with Debian's hardening flags"
fi
echo "lintian: hardened (relro, now, fortified functions, PIE)"

# Its control data: dependencies computed from the binaries.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libc6 libstdc++6 libasound2 libfreetype6 libvorbisfile3 libx11-6; do
  grep -q "$library" <<<"$depends" || fail "no dependency on $library"
done

# Its files are exactly those of the system install.
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's#^\./usr/##' | sort >"$work/package.files"
prefix="$work/system"
"$source_dir/scripts/install.sh" --no-build --build-dir "$build_dir" --system --prefix "$prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; fail "system install"; }
prefix="$(cd "$prefix" && pwd -P)"
manifest="$prefix/share/Morlane/Pulsane v3/install-manifest.txt"
grep $'^file\t' "$manifest" | cut -f2- | grep -v -F -x "$manifest" | sed "s#^$prefix/##" | sort >"$work/install.files"
if ! diff -u "$work/install.files" "$work/package.files"; then
  fail "the package's files differ from the system install's (- install, + package)"
fi
echo "files: the package holds the system install's $(wc -l <"$work/package.files") files"

# Unpacked into a throw-away root, it works.
root="$work/root"
dpkg-deb -x "$deb" "$root"
vst3="$root/usr/lib/vst3/Pulsane v3.vst3"
"$host_tests" --bundle "$vst3" >"$work/host.log" 2>&1 || { cat "$work/host.log"; fail "host tests on the packaged VST3"; }
grep -E '^\[  PASSED  \]' "$work/host.log"

"$root/usr/bin/pulsane-render" --make-test-signal -o "$work/in.wav" --seconds 1 --quiet || fail "packaged pulsane-render"
grep -q '^Usage: pulsane-v3' <<<"$("$root/usr/bin/pulsane-v3" --help)" || fail "packaged pulsane-v3 --help"
built_lv2="$build_dir/plugin/PulsaneV3_artefacts/Release/LV2"
built_vst3="$build_dir/plugin/PulsaneV3_artefacts/Release/VST3/Pulsane v3.vst3"
"$runner" lv2 "$root/usr/lib/lv2" "$lv2_uri" "$work/in.wav" "$work/lv2-package.wav" || fail "packaged LV2 does not run"
"$runner" lv2 "$built_lv2" "$lv2_uri" "$work/in.wav" "$work/lv2-built.wav" || fail "built LV2 does not run"
cmp -s "$work/lv2-package.wav" "$work/lv2-built.wav" || fail "the packaged LV2 sounds unlike the built one"
"$runner" vst3 "$vst3" "$work/in.wav" "$work/vst3-package.wav" || fail "packaged VST3 does not run"
"$runner" vst3 "$built_vst3" "$work/in.wav" "$work/vst3-built.wav" || fail "built VST3 does not run"
cmp -s "$work/vst3-package.wav" "$work/vst3-built.wav" || fail "the packaged VST3 sounds unlike the built one"
echo "the packaged VST3 passes the host tests; the packaged LV2 and VST3 render as the built ones; the programs run"

# The packaged factory presets are found by both plug-ins, read where the
# package put them (each bundle links to the one folder under /usr/share),
# and nothing is copied into the home folder.
shared="$root/usr/share/Morlane/Pulsane v3/Presets/Factory"
count="$(find "$shared" -maxdepth 1 -name '*.ml' | wc -l)"
[ "$count" -eq 15 ] || fail "the package holds $count factory presets, not 15"
home="$work/home"
mkdir -p "$home"
for format in vst3 lv2; do
  if [ "$format" = vst3 ]; then bundle=("$vst3"); else bundle=("$root/usr/lib/lv2" "$lv2_uri"); fi
  HOME="$home" "$runner" "$format" "${bundle[@]}" "$work/in.wav" "$work/$format-presets.wav" \
    --state-out "$work/$format.state" || fail "packaged $format with --state-out"
  path="$(grep -a -o 'presetPath="[^"]*"' "$work/$format.state" | head -n1 | sed 's/^presetPath="//; s/"$//')"
  [ "$path" = "$shared/Default.ml" ] || fail "the packaged $format starts at '$path', not at the packaged Default.ml"
done
[ -z "$(ls -A "$home")" ] || fail "the plug-ins wrote into the home folder: $(ls -A "$home")"
echo "factory presets: both packaged plug-ins read the 15 in /usr/share/Morlane/Pulsane v3/Presets/Factory"
