#!/usr/bin/env bash
# The Standalone application answers --help without a display, starts without
# any audio device, shows its window on the X display, and quits cleanly when
# its close button is clicked or it is sent SIGTERM, keeping its settings; a
# damaged settings file is kept aside, told once, and replaced by a fresh one;
# an audio file named on its command line is the loop (as the desktop entry's
# %F hands it over).
#   standalone_window.sh STANDALONE_EXECUTABLE RENDER_TOOL
set -euo pipefail
app="$1"
render="$2"

# The command line, answered before the framework starts (no display needed).
grep -q '^Usage: pulsane-v3' <<<"$(DISPLAY= "$app" --help)" || { echo "FAIL: --help"; exit 1; }
status=0
DISPLAY= "$app" --no-such-option >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || { echo "FAIL: an unknown option exits with $status, not 2"; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  echo "SKIPPED: no X display (run under scripts/with_display.sh)"
  exit 77
fi

work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh home (the application keeps its settings there) and an ALSA
# configuration that knows no device at all.
mkdir -p "$work/home"
: >"$work/asound.conf"
HOME="$work/home" ALSA_CONFIG_PATH="$work/asound.conf" "$app" >"$work/log" 2>&1 &
pid=$!

# Only this process's window counts: other tests may show windows of the
# same name on the display meanwhile (and close them while xdotool looks, which
# ends a search early, so it is repeated).
wid=""
for _ in $(seq 1 150); do
  wid="$(xdotool search --all --onlyvisible --pid "$pid" --name '^Pulsane v3$' 2>/dev/null | head -n1)" || true
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if [ -z "$wid" ]; then
  echo "FAIL: no visible window named \"Pulsane v3\" within 30 s"
  cat "$work/log"
  exit 1
fi

info="$(xwininfo -id "$wid")"
width="$(sed -n 's/^ *Width: //p' <<<"$info")"
height="$(sed -n 's/^ *Height: //p' <<<"$info")"
echo "window $wid: ${width}x${height}, $(grep 'Map State' <<<"$info" | xargs)"
grep -q 'Map State: IsViewable' <<<"$info" || { echo "FAIL: window not viewable"; exit 1; }
if [ "$width" -lt 880 ] || [ "$height" -lt 386 ]; then
  echo "FAIL: window smaller than the editor's 880x386"
  exit 1
fi
kill -0 "$pid" || { echo "FAIL: the application ended on its own"; cat "$work/log"; exit 1; }

# The close button sits at the right end of the window's own title bar.
# Raised first, since windows of other tests may overlap it; clicked again if
# the first click went elsewhere.
for attempt in 1 2 3; do
  xdotool windowraise "$wid" mousemove --window "$wid" $((width - 12)) 12 sleep 0.2 click 1 2>/dev/null || true
  for _ in $(seq 1 30); do
    kill -0 "$pid" 2>/dev/null || break 2
    sleep 0.1
  done
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: still running 9 s after its close button was clicked"
  cat "$work/log"
  exit 1
fi
status=0
wait "$pid" || status=$?
pid=""
if [ "$status" -ne 0 ]; then
  echo "FAIL: exit status $status"
  cat "$work/log"
  exit 1
fi
if grep -qiE 'assert|segmentation|leaked' "$work/log"; then
  echo "FAIL: the application reported a problem"
  cat "$work/log"
  exit 1
fi
settings="$work/home/Morlane/Pulsane v3/Standalone.settings"
grep -q 'name="filterState"' "$settings" || { echo "FAIL: no plug-in state kept in $settings"; exit 1; }
echo "quit cleanly (status 0), settings kept"

# SIGTERM (a session ending) quits as cleanly; this time the settings file is damaged.
printf '<PROPERTIES><VALUE name="tempo" val="9' >"$settings"
HOME="$work/home" ALSA_CONFIG_PATH="$work/asound.conf" "$app" >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do
  xdotool search --all --onlyvisible --pid "$pid" --name '^Pulsane v3$' >/dev/null 2>&1 && break
  sleep 0.2
done
told=""
for _ in $(seq 1 50); do
  told="$(xdotool search --all --onlyvisible --pid "$pid" --name '^Morlane Pulsane v3$' 2>/dev/null | head -n1)" || true
  [ -n "$told" ] && break
  sleep 0.2
done
[ -n "$told" ] || { echo "FAIL: no alert tells of the damaged settings file"; exit 1; }
[ "$(cat "$settings.damaged")" = '<PROPERTIES><VALUE name="tempo" val="9' ] \
  || { echo "FAIL: the damaged settings file was not kept as Standalone.settings.damaged"; exit 1; }
echo "a damaged settings file: kept as Standalone.settings.damaged, and told"
kill -TERM "$pid"
status=0
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status after SIGTERM"; cat "$work/log"; exit 1; }
grep -q 'name="filterState"' "$settings" || { echo "FAIL: no fresh settings written after the damaged ones"; exit 1; }
echo "SIGTERM: quit cleanly, fresh settings written"

# A file on the command line, with a space in its name as files from the
# desktop often have: it becomes the looped source, kept in the settings.
"$render" --make-test-signal -o "$work/my loop.wav" --seconds 1 --quiet
HOME="$work/home" ALSA_CONFIG_PATH="$work/asound.conf" "$app" "$work/my loop.wav" >"$work/log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do
  xdotool search --all --onlyvisible --pid "$pid" --name '^Pulsane v3$' >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 0.5
kill -TERM "$pid"
status=0
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status with a file"; cat "$work/log"; exit 1; }
grep -q "name=\"audioFile\" val=\"$work/my loop.wav\"" "$settings" || { echo "FAIL: the file is not the loop"; cat "$settings"; exit 1; }
grep -q 'name="source" val="file"' "$settings" || { echo "FAIL: the source is not the file"; cat "$settings"; exit 1; }
echo "a file on the command line: looped"
