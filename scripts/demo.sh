#!/usr/bin/env bash
# Sets up, builds, installs the plug-in for this user and shows what a host
# sees of the installed bundle.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install.sh
bundle="$HOME/.vst3/Pulsane v3.vst3"
echo
echo "Installed: $bundle ($(du -sh "$bundle" | cut -f1))"
echo
build/release/tests/host/pulsane_host_tests "$bundle"
