#!/usr/bin/env bash
# Builds the release tree and installs it per user: the VST3 bundle into ~/.vst3.
#   scripts/install.sh            per user
#   PREFIX=/usr scripts/install.sh --system   system-wide (for packagers)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
if [ "${1:-}" = "--system" ]; then
  scripts/build.sh release -DPULSANE_SYSTEM_INSTALL=ON
  cmake --install build/release --prefix "${PREFIX:-/usr}"
else
  scripts/build.sh release -DPULSANE_SYSTEM_INSTALL=OFF
  cmake --install build/release --prefix "$HOME"
fi
