#!/usr/bin/env bash
# Runs a command with a private X server (Xvfb) as its display, and stops the
# server afterwards. Tests that open windows need one; CI has no desktop.
# PULSANE_SCREEN sets the screen's size and depth (default 1920x1080x24).
set -euo pipefail

tmp="$(mktemp -d)"
Xvfb -displayfd 4 -screen 0 "${PULSANE_SCREEN:-1920x1080x24}" -nolisten tcp 4>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; wait $xvfb_pid 2>/dev/null || true; rm -rf "$tmp"' EXIT

for _ in $(seq 1 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
if [ ! -s "$tmp/display" ]; then
  cat "$tmp/xvfb.log" >&2
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$tmp/display")"
"$@"
