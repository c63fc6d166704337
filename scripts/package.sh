#!/usr/bin/env bash
# Builds the Debian package from the release tree with CPack:
# pulsane-v3_3.0.1_<arch>.deb (amd64 here), the system layout under /usr.
#
#   scripts/package.sh [--no-build] [--build-dir DIR] [--output DIR]
#
# --no-build packages what the build tree already holds (default
# build/release); the package is written to --output (default build/package).
# Install it with: sudo apt install ./build/package/pulsane-v3_3.0.1_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

build=yes
build_dir=build/release
output=build/package
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=no ;;
    --build-dir) build_dir="${2:?--build-dir needs a folder}"; shift ;;
    --output) output="${2:?--output needs a folder}"; shift ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "package: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done

if [ "$build" = yes ]; then
  scripts/setup.sh
  scripts/build.sh release
fi
if [ ! -f "$build_dir/CPackConfig.cmake" ]; then
  echo "package: no build tree at $build_dir (build it first, or drop --no-build)" >&2
  exit 1
fi

mkdir -p "$output"
output="$(cd "$output" && pwd -P)"
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")"
deb="$output/pulsane-v3_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
log="$output/package.log"
# The system layout, whatever the home folder.
if ! (cd "$build_dir" && PULSANE_INSTALL_LAYOUT=system cpack --config CPackConfig.cmake -B "$output") >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
rm -rf "$output/_CPack_Packages"
if [ ! -f "$deb" ]; then
  cat "$log" >&2
  echo "package: CPack made no $deb" >&2
  exit 1
fi
echo "Built $deb ($(du -h "$deb" | cut -f1))"
echo "Install it with: sudo apt install $deb"
