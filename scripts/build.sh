#!/usr/bin/env bash
# Configures and builds one tree: release (default), debug, asan or tsan.
#   scripts/build.sh [release|debug|asan|tsan] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-release}"
shift || true

export CCACHE_BASEDIR="$PWD"
# PULSANE_JOBS caps the parallel compile jobs (a shared machine); default: all cores.
jobs="${PULSANE_JOBS:-$(nproc)}"
common=(-G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)

case "$kind" in
  release) args=(-DCMAKE_BUILD_TYPE=Release) ;;
  debug) args=(-DCMAKE_BUILD_TYPE=Debug) ;;
  asan)
    # Everything the tests reach under AddressSanitizer and UBSan, with the
    # framework's debug checks (assertions, leaked-object counts) switched on: the
    # unit tests, the plug-in formats loaded into hosts built the same way, the
    # tools the format tests run, and the fuzz targets.
    args=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" "-DCMAKE_C_FLAGS_DEBUG=-g -O1" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
          -DPULSANE_SANITIZER=address -DPULSANE_BUILD_PLUGIN=ON -DPULSANE_BUILD_BENCHMARKS=OFF
          -DPULSANE_BUILD_TOOLS=ON -DPULSANE_BUILD_FUZZERS=ON) ;;
  tsan)
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
          -DPULSANE_SANITIZER=thread -DPULSANE_BUILD_PLUGIN=OFF -DPULSANE_BUILD_BENCHMARKS=OFF
          -DPULSANE_BUILD_TOOLS=OFF) ;;
  *) echo "unknown build kind: $kind (release, debug, asan, tsan)" >&2; exit 2 ;;
esac

cmake -S . -B "build/$kind" "${common[@]}" "${args[@]}" "$@" >"build-$kind.configure.log" 2>&1 \
  || { cat "build-$kind.configure.log"; exit 1; }
rm -f "build-$kind.configure.log"
cmake --build "build/$kind" -j "$jobs"
